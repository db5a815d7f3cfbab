#pragma once

#include <QString>

// Blowfish (ECB) for the stored credentials, keyed by the account token. The stored form is
// Base64; plain text is zero-padded to whole blocks, and decryption stops at the first zero
// byte, so values written by older versions without padding stay readable.
class SettingCipher
{
public:
    // Both return the empty text when the key cannot be used (an empty token).
    static QString encrypt(const QString &text, const QString &key);
    static QString decrypt(const QString &text, const QString &key);
};
