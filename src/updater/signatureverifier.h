#pragma once

#include <QByteArray>
#include <QString>

// Checks a detached Ed25519 signature (64 bytes, as `openssl pkeyutl -sign -rawin` writes it)
// over a whole file against one public key: by default the key built into the program.
class SignatureVerifier
{
public:
    SignatureVerifier();
    explicit SignatureVerifier(const QByteArray &publicKeyPem);

    bool verify(const QByteArray &data, const QByteArray &signature) const;
    // The file is mapped, not copied; false when either file cannot be read.
    bool verifyFile(const QString &path, const QString &signaturePath) const;

    static QByteArray builtInKey();

private:
    bool verifyBytes(const uchar *data, size_t size, const QByteArray &signature) const;

    QByteArray m_publicKeyPem;
};
