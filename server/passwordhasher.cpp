/*
 * Hashes passwords with PBKDF2-HMAC-SHA256 through OpenSSL: hash() draws a fresh 16-byte salt,
 * derives 32 bytes with the current iteration count and joins scheme, count and both Base64 values
 * with '$'; verify() takes the count and salt from the stored text, derives again and compares. An
 * empty derivation stands for an OpenSSL failure in both.
 */
#include "passwordhasher.h"

#include "securerandom.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {
const char scheme[] = "pbkdf2-sha256";
const int saltBytes = 16;
const int hashBytes = 32;
} // namespace

QByteArray PasswordHasher::derive(const QByteArray &password, const QByteArray &salt, int rounds)
{
    QByteArray out(hashBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), password.size(),
                                     reinterpret_cast<const unsigned char *>(salt.constData()),
                                     salt.size(), rounds, EVP_sha256(), out.size(),
                                     reinterpret_cast<unsigned char *>(out.data()));
    return ok == 1 ? out : QByteArray();
}

QString PasswordHasher::hash(const QByteArray &password)
{
    const QByteArray salt = SecureRandom::bytes(saltBytes);
    const QByteArray derived = derive(password, salt, iterations);
    if (derived.isEmpty())
        return QString();
    // Example: 16 salt bytes give 24 Base64 characters and 32 hash bytes give 44; the Base64
    // alphabet has no '$', so verify's split yields exactly four fields.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(scheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derived.toBase64()));
}

bool PasswordHasher::verify(const QByteArray &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != QLatin1String(scheme))
        return false;
    bool ok = false;
    const int rounds = parts.at(1).toInt(&ok);
    if (!ok || rounds < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    const QByteArray derived = derive(password, salt, rounds);
    // Constant-time comparison: the time taken says nothing about how much matched.
    return !derived.isEmpty() && derived.size() == expected.size() &&
           CRYPTO_memcmp(derived.constData(), expected.constData(), derived.size()) == 0;
}
