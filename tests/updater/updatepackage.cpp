/*
 * Builds test update packages in memory: zip writes each Entry through QuaZip into a QBuffer over
 * a byte array, sign signs bytes with a PEM private key loaded from the ZELTO_TEST_KEYS folder via
 * OpenSSL's one-shot EVP_DigestSign, and program gives an entry list ready for zip. zip and sign
 * report any failure as an empty array, so callers must check isEmpty.
 */
#include "updatepackage.h"

#include <QBuffer>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

QByteArray UpdatePackage::zip(const QList<Entry> &entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const Entry &entry : entries) {
        QuaZipFile file(&zip);
        QuaZipNewInfo info(entry.name);
        // These are Qt permission flags: 0x7555 gives the owner read, write and execute and
        // everyone else read and execute; 0x6444 gives the owner read and write and the rest read
        // only.
        info.setPermissions(entry.executable ? QFileDevice::Permissions(0x7555)
                                             : QFileDevice::Permissions(0x6444));
        // Any failed open or short write abandons the whole archive and returns an empty array.
        if (!file.open(QIODevice::WriteOnly, info) || file.write(entry.data) != entry.data.size())
            return QByteArray();
        file.close();
    }
    zip.close();
    return bytes;
}

QString UpdatePackage::keyPath(const QString &key)
{
    // For example, "other" gives the macro's folder followed by "/other-private.pem".
    return QStringLiteral(ZELTO_TEST_KEYS "/%1-private.pem").arg(key);
}

QByteArray UpdatePackage::sign(const QByteArray &data, const QString &key)
{
    const QByteArray pem = readFile(keyPath(key));
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY *privateKey = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    // Starts as the 64-byte capacity; EVP_DigestSign replaces it with the length actually written.
    size_t size = size_t(signature.size());
    // An unreadable key stops the chain, so the result is empty; the context and the key are freed
    // either way.
    const bool ok = privateKey &&
                    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, privateKey) == 1 &&
                    EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()),
                                   &size, reinterpret_cast<const unsigned char *>(data.constData()),
                                   size_t(data.size())) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(privateKey);
    return ok ? signature : QByteArray();
}

QList<UpdatePackage::Entry> UpdatePackage::program(const QString &version, const QString &marker)
{
    const QByteArray script =
        "#!/bin/sh\necho \"" + version.toUtf8() + " $*\" > '" + marker.toUtf8() + "'\n";
    return {{QStringLiteral("VERSION"), version.toUtf8() + '\n'},
            {QStringLiteral("bin/zelto"), script, true},
            {QStringLiteral("libexec/zelto/zelto-app"), "new program\n", true},
            {QStringLiteral("share/zelto/notes.txt"), "version " + version.toUtf8() + '\n'}};
}

bool UpdatePackage::writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QByteArray UpdatePackage::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
