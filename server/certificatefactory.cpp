/*
 * Builds a self-signed P-256 CA and a server certificate signed by it, then writes the server key,
 * the server certificate and the CA certificate as PEM files. ensure runs isCurrent first and
 * calls create only when the files are missing, unreadable or near expiry. create makes both keys
 * and signs both certificates before it writes any file, so a failure during signing leaves the
 * existing files as they were. The CA key lives only in memory for the length of create.
 */
#include "certificatefactory.h"

#include "hostaddress.h"
#include "securerandom.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>

namespace {
// Wraps an OpenSSL free function as a unique_ptr deleter, so every handle is released on each
// early return.
template <typename T, void (*Free)(T *)> struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using BignumPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

// Files are regenerated once the certificate's notAfter falls within this many days from now.
const int renewDays = 30;

KeyPtr newKey()
{
    // Yields null when key generation fails, and create checks for that.
    return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}

bool addExtension(X509 *cert, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The issuer and subject are given so that values such as "hash" and "keyid:always" can be
    // computed. For the CA, the issuer is the certificate itself.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
    if (!extension)
        return false;
    // The extension is freed here whether or not adding it succeeded.
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool setName(X509 *cert, const char *commonName, X509 *issuer)
{
    X509_NAME *name = X509_get_subject_name(cert);
    const auto *text = reinterpret_cast<const unsigned char *>(commonName);
    const auto *organisation = reinterpret_cast<const unsigned char *>("Zelto");
    if (X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, organisation, -1, -1, 0) != 1 ||
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, text, -1, -1, 0) != 1)
        return false;
    // With no issuer the certificate is self-issued, and its issuer name is its own subject name.
    return X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name) == 1;
}

// A random positive serial, as the profile asks.
bool setSerial(X509 *cert)
{
    QByteArray bytes = SecureRandom::bytes(16);
    // Clearing the top bit of the first big-endian byte keeps the 16-byte value below 2^127, so
    // the ASN.1 INTEGER is never negative.
    bytes[0] = char(bytes[0] & 0x7f);
    BignumPtr number(BN_bin2bn(reinterpret_cast<const unsigned char *>(bytes.constData()),
                               bytes.size(), nullptr));
    return number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert));
}

CertPtr newCertificate(const char *commonName, EVP_PKEY *key, X509 *issuer)
{
    CertPtr cert(X509_new());
    // 825 days * 86400 gives 71,280,000 seconds. Version value 2 means X.509 v3, because the field
    // counts from zero.
    const long validity = long(CertificateFactory::validityDays) * 24 * 3600;
    // An hour of slack for clocks that are a little behind.
    if (!cert || X509_set_version(cert.get(), 2) != 1 || !setSerial(cert.get()) ||
        !X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), validity) ||
        X509_set_pubkey(cert.get(), key) != 1 || !setName(cert.get(), commonName, issuer))
        return nullptr;
    return cert;
}

QByteArray subjectAltName(const QStringList &hosts)
{
    QStringList entries{QStringLiteral("DNS:localhost"), QStringLiteral("IP:127.0.0.1"),
                        QStringLiteral("IP:::1")};
    // Only letters, digits, dots and hyphens are allowed, so a host cannot add commas or colons to
    // the extension's config string. A host that is neither an IP nor such a name is dropped.
    static const QRegularExpression dnsName(QStringLiteral("^[A-Za-z0-9.-]{1,253}$"));
    for (const QString &host : hosts) {
        QString entry;
        if (HostAddress::isIp(host))
            entry = QStringLiteral("IP:") + host;
        else if (dnsName.match(host).hasMatch())
            entry = QStringLiteral("DNS:") + host.toLower();
        if (!entry.isEmpty() && !entries.contains(entry))
            entries.append(entry);
    }
    return entries.join(QLatin1Char(',')).toLatin1();
}

QByteArray toPem(X509 *cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1)
        return QByteArray();
    char *data = nullptr;
    // The pointer refers to the BIO's own buffer, so the bytes are copied into the QByteArray
    // before the BIO is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

QByteArray toPem(EVP_PKEY *key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    // The private key is written without a cipher or passphrase.
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return QByteArray();
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

bool writeFile(const QString &path, const QByteArray &content, bool secret)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The key is readable by its owner only, from before its first byte is written.
    if (secret && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    return file.write(content) == content.size() && file.commit();
}
} // namespace

bool CertificateFactory::isCurrent(const Files &files)
{
    // The key and CA files only need to exist. Only the certificate is parsed, and an unreadable
    // or unparsable certificate counts as not current.
    if (!QFileInfo::exists(files.key) || !QFileInfo::exists(files.ca))
        return false;
    QFile file(files.certificate);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pem = file.readAll();
    BioPtr bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    CertPtr cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!cert)
        return false;
    time_t renewal = time(nullptr) + time_t(renewDays) * 24 * 3600;
    // X509_cmp_time returns a positive value only when notAfter is later than now plus 30 days.
    // Its error result of 0 also leads to regeneration.
    return X509_cmp_time(X509_get0_notAfter(cert.get()), &renewal) > 0;
}

bool CertificateFactory::create(const Files &files, const QStringList &hosts, QString *error)
{
    const KeyPtr caKey = newKey();
    const KeyPtr serverKey = newKey();
    if (!caKey || !serverKey) {
        *error = QStringLiteral("cannot generate keys");
        return false;
    }
    // A random suffix gives each generated CA a distinct subject name.
    const QByteArray caName = "Zelto server local CA " + SecureRandom::hex(4).toLatin1();
    CertPtr ca = newCertificate(caName.constData(), caKey.get(), nullptr);
    // The subject key identifier must be added before "keyid:always", because that value copies
    // the issuer's key identifier, which here is the CA's own. pathlen:0 lets the CA sign only
    // end-entity certificates.
    if (!ca ||
        !addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
        !addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        !addExtension(ca.get(), ca.get(), NID_authority_key_identifier, "keyid:always") ||
        X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) {
        *error = QStringLiteral("cannot create the CA certificate");
        return false;
    }
    // Signed with the CA key, and its authority key identifier is taken from the CA certificate.
    CertPtr server = newCertificate("localhost", serverKey.get(), ca.get());
    if (!server ||
        !addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !addExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature") ||
        !addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        !addExtension(server.get(), ca.get(), NID_subject_alt_name, subjectAltName(hosts)) ||
        !addExtension(server.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        !addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always") ||
        X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0) {
        *error = QStringLiteral("cannot create the server certificate");
        return false;
    }
    // The key is written first, with owner-only permissions.
    if (!writeFile(files.key, toPem(serverKey.get()), true) ||
        !writeFile(files.certificate, toPem(server.get()), false) ||
        !writeFile(files.ca, toPem(ca.get()), false)) {
        *error = QStringLiteral("cannot write the certificate files");
        return false;
    }
    return true;
}

bool CertificateFactory::ensure(const Files &files, const QStringList &hosts, bool *created,
                                QString *error)
{
    *created = false;
    if (isCurrent(files))
        return true;
    if (!create(files, hosts, error))
        return false;
    *created = true;
    return true;
}
