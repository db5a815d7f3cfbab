#pragma once

#include <QString>

// Where Dropbox is reached and as which application, plus the account's credentials, as the
// settings hold them. Each value is a setting whose default is the built-in one, so a test
// peer or a private deployment can stand in. Read once per flow or upload: an upload keeps its
// own copy, whatever the settings window does meanwhile.
struct DropboxConfig
{
    QString authHost;
    QString apiHost;
    QString contentHost;
    QString appKey;
    QString appSecret;
    QString accessToken;
    QString refreshToken;
    // When the access token stops working, in ms since the epoch; 0 when unknown.
    qint64 expiresAtMs = 0;

    // Reads every value above (the tokens decrypted).
    static DropboxConfig load();
    // Writes the tokens (encrypted) and the expiry.
    static void storeTokens(const QString &accessToken, const QString &refreshToken,
                            qint64 expiresAtMs);
    // Empties every Dropbox key of the account, and nothing else.
    static void clearAccount();
    // "https://" + host + path
    static QString url(const QString &host, const QString &path);
};
