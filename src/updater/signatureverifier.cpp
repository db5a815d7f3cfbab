/*
 * Verifies Ed25519 signatures with OpenSSL against a PEM public key the object holds, by default
 * the one compiled in as updatePublicKeyPem. Both public entry points end in verifyBytes(). It
 * parses the key again on each call, refuses any key that is not Ed25519, and checks the signature
 * in a single EVP_DigestVerify() pass over the data. verifyFile() supplies that data by mapping
 * the file.
 */
#include "updater/signatureverifier.h"

#include "updatepublickey.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {
const int ed25519SignatureSize = 64;

// These deleters let unique_ptr free the OpenSSL objects on every early return.
struct KeyDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
} // namespace

SignatureVerifier::SignatureVerifier() : m_publicKeyPem(builtInKey()) {}

SignatureVerifier::SignatureVerifier(const QByteArray &publicKeyPem) : m_publicKeyPem(publicKeyPem)
{
}

QByteArray SignatureVerifier::builtInKey()
{
    return QByteArray(updatePublicKeyPem);
}

bool SignatureVerifier::verify(const QByteArray &data, const QByteArray &signature) const
{
    return verifyBytes(reinterpret_cast<const uchar *>(data.constData()), size_t(data.size()),
                       signature);
}

bool SignatureVerifier::verifyFile(const QString &path, const QString &signaturePath) const
{
    QFile signatureFile(signaturePath);
    if (!signatureFile.open(QIODevice::ReadOnly))
        return false;
    // Reading one byte more than a signature means an overlong file yields 65 bytes and fails the
    // size check instead of being cut to fit.
    const QByteArray signature = signatureFile.read(ed25519SignatureSize + 1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An empty file cannot be mapped, so it is checked as empty data.
    if (file.size() == 0)
        return verify(QByteArray(), signature);
    const uchar *data = file.map(0, file.size());
    if (!data)
        return false;
    const bool good = verifyBytes(data, size_t(file.size()), signature);
    file.unmap(const_cast<uchar *>(data));
    return good;
}

bool SignatureVerifier::verifyBytes(const uchar *data, size_t size,
                                    const QByteArray &signature) const
{
    // A signature of any length other than 64 bytes fails before the key is even parsed.
    if (signature.size() != ed25519SignatureSize)
        return false;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(m_publicKeyPem.constData(), int(m_publicKeyPem.size())), &BIO_free);
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // Only Ed25519: a key of another type must not turn into a weaker check.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // Ed25519 takes no digest, so the digest type is null and the data goes through one
    // EVP_DigestVerify() call rather than update steps.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), data, size) == 1;
}
