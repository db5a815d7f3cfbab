#pragma once

#include <QByteArray>
#include <QString>

// Every token, code, salt and id comes from OpenSSL's CSPRNG: guessable values here would let
// anyone take over accounts or read other people's uploads.
class SecureRandom
{
public:
    static QByteArray bytes(int count);
    // Lower-case hexadecimal text of `count` random bytes (2 * count characters).
    static QString hex(int count);
};
