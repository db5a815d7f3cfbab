#pragma once

#include "support/httpsserver.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>

#include <atomic>

// Dropbox on loopback for the tests: the authorisation page, the token endpoint (code with
// PKCE, refresh), account, space, upload and shared link, over HTTPS with a throwaway
// certificate. It accepts only what the real service would, and answers anything else
// with the error Dropbox gives: a wrong application or token, a missing or invalid
// "Dropbox-API-Arg", a wrong content type, an unknown path.
class DropboxStandIn
{
public:
    static constexpr const char *kAppKey = "standinappkey01";
    static constexpr const char *kAppSecret = "standinsecret01";

    bool start();
    QString host() const;
    QString caFile() const { return m_server.caFile(); }
    HttpsTestServer &server() { return m_server; }

    // The user refuses at the authorisation page.
    void setDenyAccess(bool deny) { m_deny = deny; }
    // Access tokens given out from now on live this long.
    void setTokenLifetime(int seconds) { m_lifetime = seconds; }
    // Every access token given out so far stops working (as after a few hours).
    void expireAccessTokens();
    // The upload's answer waits this long (the request has been read).
    void setUploadAnswerDelay(int ms) { m_uploadDelayMs = ms; }

    // Files stored in the Dropbox, by their lower-case path.
    QByteArray file(const QString &pathLower) const;
    QStringList files() const;
    void clearFiles();
    // The last shared link created, and its path.
    QString lastSharedLink() const;

private:
    void authorize(const httplib::Request &request, httplib::Response &response);
    void token(const httplib::Request &request, httplib::Response &response);
    void account(const httplib::Request &request, httplib::Response &response);
    void space(const httplib::Request &request, httplib::Response &response);
    void upload(const httplib::Request &request, httplib::Response &response);
    void share(const httplib::Request &request, httplib::Response &response);
    // False (and the answer written) unless the request carries a live bearer token.
    bool bearer(const httplib::Request &request, httplib::Response &response);
    QString issueAccessToken();

    HttpsTestServer m_server;
    mutable QMutex m_mutex;
    std::atomic_bool m_deny{false};
    std::atomic_int m_lifetime{14400};
    std::atomic_int m_uploadDelayMs{0};
    // code -> PKCE challenge
    QHash<QString, QString> m_codes;
    QSet<QString> m_liveTokens;
    QSet<QString> m_expiredTokens;
    QSet<QString> m_refreshTokens;
    QMap<QString, QByteArray> m_files;
    QString m_lastLink;
    int m_serial = 0;
};
