#pragma once

#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QDropboxAuthSocket;
class QNetworkAccessManager;
class QNetworkReply;

// Dropbox's authorisation-code flow and the bearer header. auth() opens Dropbox's page in the
// browser with a fresh `state` and a PKCE challenge (S256) and asks for offline access; the
// browser comes back to the loopback listener, and the code is exchanged for an access token
// and a refresh token. A token about to expire (or refused as expired) is renewed with the
// refresh token.
class QDropboxAuth : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString accessToken READ accessToken WRITE setAccessToken NOTIFY accessTokenChanged)
    Q_PROPERTY(QString appKey READ appKey WRITE setAppKey NOTIFY appKeyChanged)
    Q_PROPERTY(QString appSecret READ appSecret WRITE setAppSecret NOTIFY appSecretChanged)

public:
    // Renewed this long before it expires.
    static constexpr qint64 kRefreshMarginMs = 5 * 60 * 1000;

    QDropboxAuth(const QString &appKey, const QString &appSecret, QObject *parent = nullptr);
    ~QDropboxAuth() override;

    Q_INVOKABLE void auth();
    // Adds the bearer headers.
    QNetworkRequest &authRequest(QNetworkRequest &request) const;

    int port() const { return m_port; }
    void setPort(int port);
    QString accessToken() const { return m_accessToken; }
    void setAccessToken(const QString &token);
    QString appKey() const { return m_appKey; }
    void setAppKey(const QString &key);
    QString appSecret() const { return m_appSecret; }
    void setAppSecret(const QString &secret);
    QString refreshToken() const { return m_refreshToken; }
    void setRefreshToken(const QString &token) { m_refreshToken = token; }
    qint64 expiresAtMs() const { return m_expiresAtMs; }
    void setExpiresAtMs(qint64 ms) { m_expiresAtMs = ms; }
    void setHosts(const QString &authHost, const QString &apiHost, const QString &contentHost);
    QString apiHost() const { return m_apiHost; }
    QString contentHost() const { return m_contentHost; }
    // How long the listener waits for the browser.
    void setListenTimeout(int ms) { m_listenTimeoutMs = ms; }
    bool isListening() const { return !m_socket.isNull(); }
    // The address of the page the browser is sent to (after auth()).
    QString authorizeUrl() const { return m_authorizeUrl; }

    // Runs `then` with a token that is good for a while: at once, or after renewing it.
    // `then` gets false when the token could not be renewed.
    void withFreshToken(QObject *context, const std::function<void(bool)> &then);
    // Renews the access token with the refresh token; refreshFinished() tells how it went.
    void refresh();
    bool canRefresh() const { return !m_refreshToken.isEmpty(); }

    // PKCE (RFC 7636): the challenge of a verifier, base64url of its SHA-256 without padding.
    static QByteArray codeChallenge(const QByteArray &verifier);

signals:
    void authComplete();
    void error(QString error);
    void accessTokenChanged(QString token);
    void portChanged(int port);
    void appKeyChanged(QString key);
    void appSecretChanged(QString secret);
    // The flow ended without a token; `text` is for the user.
    void authFailed(QString text);
    void refreshFinished(bool ok);

private slots:
    void codeComplete(const QString &code);
    void managerFinished(QNetworkReply *reply);

private:
    QNetworkAccessManager *manager();
    void closeListener();
    void postToken(const QByteArray &body, bool refreshing);
    void readToken(const QByteArray &body);

    int m_port = 6609;
    QString m_appKey;
    QString m_appSecret;
    QString m_accessToken;
    QString m_refreshToken;
    qint64 m_expiresAtMs = 0;
    QString m_authHost;
    QString m_apiHost;
    QString m_contentHost;
    QString m_authorizeUrl;
    int m_listenTimeoutMs = 5 * 60 * 1000;
    QByteArray m_verifier;
    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QDropboxAuthSocket> m_socket;
    bool m_refreshing = false;
};
