#pragma once

#include <QByteArray>
#include <QHttpMultiPart>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>

// Talks to a zelto-server over real HTTPS the way the desktop program does: Qt's network
// stack, peer verification on, the server's CA as the only trusted root, redirects not
// followed. Every call waits for its reply.
class ServiceClient
{
public:
    struct Reply
    {
        int status = 0;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;

        QByteArray header(const QByteArray &name) const;
        // The body read as a JSON object (empty when it is not one).
        QJsonObject json() const;
    };

    // The desktop program's OAuth client.
    static const char clientId[];
    static const char clientSecret[];

    ServiceClient(const QUrl &baseUrl, const QString &caFile);

    QUrl url(const QString &pathAndQuery) const;
    // Peer verification against the server's CA only, for sockets opened by hand.
    QSslConfiguration sslConfiguration() const { return m_ssl; }
    // A request to this path (with query), with the bearer token when one is given.
    QNetworkRequest request(const QString &pathAndQuery, const QString &token = QString()) const;

    Reply get(const QNetworkRequest &request);
    Reply post(const QNetworkRequest &request, const QByteArray &body);
    Reply post(const QNetworkRequest &request, QHttpMultiPart *form);
    Reply put(const QNetworkRequest &request, const QByteArray &body);
    Reply send(const QByteArray &method, const QNetworkRequest &request, const QByteArray &body);

    // The login form exactly as the program builds it (three parts, Content-Disposition only).
    static QHttpMultiPart *loginForm(const QString &email, const QByteArray &password,
                                     const QByteArray &grantType = "password");
    // "Basic " + base64(client id:secret).
    static QByteArray basicAuthorization(const QByteArray &id = clientId,
                                         const QByteArray &secret = clientSecret);
    // Password login or registration; the reply as it came.
    Reply passwordGrant(const QString &email, const QByteArray &password);
    // Registers (or logs in) and returns the token; empty on failure.
    QString token(const QString &email, const QByteArray &password);

    // Creates an item through the upload init (with `requestKey` as its Idempotency-Key);
    // its id, empty on failure.
    QString initUpload(const QString &token, const QByteArray &body = QByteArray(),
                       const QByteArray &requestKey = QByteArray());
    // With a `requestKey`, the upload goes with it as its Idempotency-Key.
    Reply putFile(const QString &token, const QString &itemId, const QString &name,
                  const QByteArray &content, const QByteArray &requestKey = QByteArray());
    Reply postFile(const QString &token, const QString &folderId, const QString &name,
                   const QByteArray &content, const QByteArray &requestKey = QByteArray());
    // The same three requests without waiting, for uploads that run side by side.
    QNetworkReply *startInitUpload(const QString &token, const QByteArray &body = QByteArray(),
                                   const QByteArray &requestKey = QByteArray());
    QNetworkReply *startPutFile(const QString &token, const QString &itemId, const QString &name,
                                const QByteArray &content,
                                const QByteArray &requestKey = QByteArray());
    QNetworkReply *startPostFile(const QString &token, const QString &folderId, const QString &name,
                                 const QByteArray &content,
                                 const QByteArray &requestKey = QByteArray());
    // Waits for a reply started above.
    Reply wait(QNetworkReply *reply) { return finish(reply); }

    // Sends bytes as they are over a TLS connection and returns what the server answered
    // before closing (or within the time-out): for requests Qt would not send.
    QByteArray raw(const QByteArray &request, int timeoutMs = 10000);

    // The single-file Content-Disposition the program sends.
    static QByteArray extendedDisposition(const QString &name);

    // Closes the idle connections Qt keeps, so a server can stop without waiting for them.
    void closeConnections() { m_manager.clearConnectionCache(); }

    // Every secret this client handed to or got from the server, for log checks.
    QStringList secrets() const { return m_secrets; }
    void addSecret(const QString &secret) { m_secrets.append(secret); }

private:
    Reply finish(QNetworkReply *reply);

    QUrl m_baseUrl;
    QSslConfiguration m_ssl;
    QNetworkAccessManager m_manager;
    QStringList m_secrets;
};
