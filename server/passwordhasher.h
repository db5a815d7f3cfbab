#pragma once

#include <QByteArray>
#include <QString>

// Salted PBKDF2-HMAC-SHA256. The stored text names the algorithm and the iteration count, so
// the count can be raised later without invalidating older hashes:
//   pbkdf2-sha256$ITERATIONS$SALT_BASE64$HASH_BASE64
class PasswordHasher
{
public:
    static constexpr int iterations = 600000;

    static QString hash(const QByteArray &password);
    static bool verify(const QByteArray &password, const QString &stored);

private:
    static QByteArray derive(const QByteArray &password, const QByteArray &salt, int rounds);
};
