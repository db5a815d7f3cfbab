#include "upload/dropbox/qdropboxauth.h"

#include "common/secretfilter.h"
#include "common/tracecategories.h"
#include "upload/dropbox/dropboxnetwork.h"
#include "upload/dropbox/qdropboxauthsocket.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrl>

namespace {

// Path on the API host for both the code exchange and the renewal.
const char kTokenPath[] = "/oauth2/token/";
// Reply property marking a renewal, so managerFinished() can tell it from a code exchange.
const char kRefreshing[] = "zeltoRefreshing";

// Makes bytes random bytes from the system generator and encodes them as base64url without
// padding: 24 bytes give 32 characters and 48 give 64.
QByteArray randomText(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator *generator = QRandomGenerator::system();
    for (char &c : raw)
        c = char(generator->bounded(256));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

// Hosts are Dropbox's public ones until setHosts() replaces them.
QDropboxAuth::QDropboxAuth(const QString &appKey, const QString &appSecret, QObject *parent)
    : QObject(parent), m_appKey(appKey), m_appSecret(appSecret),
      m_authHost(QStringLiteral("www.dropbox.com")),
      m_apiHost(QStringLiteral("api.dropboxapi.com")),
      m_contentHost(QStringLiteral("content.dropboxapi.com"))
{
}

QDropboxAuth::~QDropboxAuth()
{
    // Closes and releases any listening socket still waiting for the browser.
    closeListener();
}

void QDropboxAuth::setPort(int port)
{
    if (m_port == port)
        return;
    m_port = port;
    emit portChanged(port);
}

void QDropboxAuth::setAccessToken(const QString &token)
{
    if (m_accessToken == token)
        return;
    m_accessToken = token;
    emit accessTokenChanged(token);
}

void QDropboxAuth::setAppKey(const QString &key)
{
    if (m_appKey == key)
        return;
    m_appKey = key;
    emit appKeyChanged(key);
}

void QDropboxAuth::setAppSecret(const QString &secret)
{
    if (m_appSecret == secret)
        return;
    m_appSecret = secret;
    emit appSecretChanged(secret);
}

void QDropboxAuth::setHosts(const QString &authHost, const QString &apiHost,
                            const QString &contentHost)
{
    m_authHost = authHost;
    m_apiHost = apiHost;
    m_contentHost = contentHost;
}

// Base64url of the verifier's SHA-256 without padding; the 32-byte hash always gives 43
// characters.
QByteArray QDropboxAuth::codeChallenge(const QByteArray &verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QNetworkAccessManager *QDropboxAuth::manager()
{
    // Made on the first post and then kept, so code exchanges and renewals share one manager and
    // its finished connection is made once.
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        connect(m_manager, &QNetworkAccessManager::finished, this, &QDropboxAuth::managerFinished);
    }
    return m_manager;
}

void QDropboxAuth::closeListener()
{
    // deleteLater rather than delete, since this runs from the socket's own denied and timedOut
    // signals.
    if (m_socket) {
        m_socket->close();
        m_socket->deleteLater();
    }
    m_socket = nullptr;
}

void QDropboxAuth::auth()
{
    // A new flow first discards any listener left from an earlier one.
    closeListener();
    // The state goes to the listener through listenFor() and into the authorise URL; the verifier
    // stays in the member for codeComplete().
    const QString state = QString::fromLatin1(randomText(24));
    m_verifier = randomText(48);
    auto *socket = new QDropboxAuthSocket(this);
    socket->setTimeout(m_listenTimeoutMs);
    // If the port cannot be bound, the flow ends before the browser opens, with authFailed and no
    // listener kept.
    if (!socket->listenFor(quint16(m_port), state)) {
        const QString reason = socket->errorString();
        delete socket;
        qCDebug(lcUpload) << "Dropbox authorisation: cannot listen on 127.0.0.1:" << m_port
                          << reason;
        emit authFailed(tr("Zelto cannot receive Dropbox's answer: port %1 on 127.0.0.1 is "
                           "taken (%2). Close the program that uses it and try again.")
                            .arg(m_port)
                            .arg(reason));
        return;
    }
    m_socket = socket;
    connect(socket, &QDropboxAuthSocket::codeComplete, this, &QDropboxAuth::codeComplete);
    connect(socket, &QDropboxAuthSocket::denied, this, [this](const QString &reason) {
        closeListener();
        emit authFailed(reason.isEmpty() ? tr("Dropbox access was not granted.")
                                         : tr("Dropbox access was not granted: %1").arg(reason));
    });
    connect(socket, &QDropboxAuthSocket::timedOut, this, [this] {
        closeListener();
        emit authFailed(tr("Dropbox did not answer within 5 minutes; try again."));
    });
    m_authorizeUrl =
        QStringLiteral("https://") + m_authHost + QStringLiteral("/oauth2/authorize?client_id=") +
        QString::fromLatin1(QUrl::toPercentEncoding(m_appKey)) +
        QStringLiteral("&redirect_uri=http://127.0.0.1:") + QString::number(m_port) +
        QStringLiteral("&response_type=code&state=") + state + QStringLiteral("&code_challenge=") +
        QString::fromLatin1(codeChallenge(m_verifier)) +
        QStringLiteral("&code_challenge_method=S256&token_access_type=offline");
    // The listener is already up, so the browser's redirect cannot arrive before it.
    QDesktopServices::openUrl(QUrl::fromEncoded(m_authorizeUrl.toLatin1()));
}

void QDropboxAuth::postToken(const QByteArray &body, bool refreshing)
{
    QNetworkRequest request(
        QUrl(QStringLiteral("https://") + m_apiHost + QLatin1String(kTokenPath)));
    DropboxNetwork::prepare(request);
    // The application authenticates with HTTP Basic, the base64 of "key:secret".
    request.setRawHeader("Authorization",
                         "Basic " +
                             (m_appKey + QLatin1Char(':') + m_appSecret).toUtf8().toBase64());
    // What the network library would pick on its own, said so it need not warn.
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = manager()->post(request, body);
    // Read back in managerFinished(), since one finished handler serves both kinds of post.
    reply->setProperty(kRefreshing, refreshing);
    // The time-outs are armed only after the post is sent.
    DropboxNetwork::watch(reply);
}

void QDropboxAuth::codeComplete(const QString &code)
{
    // The code is registered as a secret before it appears in a request body.
    SecretFilter::setSecret(QStringLiteral("dropbox-code"), code);
    postToken("code=" + QUrl::toPercentEncoding(code) +
                  "&redirect_uri=http://127.0.0.1:" + QByteArray::number(m_port) +
                  "&grant_type=authorization_code&code_verifier=" + m_verifier,
              false);
}

void QDropboxAuth::refresh()
{
    // A renewal already in flight is not doubled; its refreshFinished answers every waiter,
    // including one that connected just now.
    if (m_refreshing)
        return;
    // With nothing to renew with, refreshFinished(false) is emitted at once, inside this call.
    if (m_refreshToken.isEmpty()) {
        emit refreshFinished(false);
        return;
    }
    m_refreshing = true;
    postToken("grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(m_refreshToken),
              true);
}

void QDropboxAuth::withFreshToken(QObject *context, const std::function<void(bool)> &then)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Stale from kRefreshMarginMs before the known expiry; an unknown expiry (0) is never stale,
    // and the current token is used.
    const bool stale = m_expiresAtMs > 0 && now + kRefreshMarginMs >= m_expiresAtMs;
    if (!stale || !canRefresh()) {
        then(true);
        return;
    }
    // A heap-held connection lets the lambda disconnect itself on the first refreshFinished, so
    // then runs once per call.
    auto *connection = new QMetaObject::Connection;
    *connection =
        connect(this, &QDropboxAuth::refreshFinished, context, [connection, then](bool ok) {
            QObject::disconnect(*connection);
            delete connection;
            then(ok);
        });
    // Connected before refresh(), because refresh() can emit refreshFinished synchronously.
    refresh();
}

void QDropboxAuth::readToken(const QByteArray &body)
{
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QString refreshToken = object.value(QLatin1String("refresh_token")).toString();
    // An answer without a refresh token keeps the current one.
    if (!refreshToken.isEmpty())
        m_refreshToken = refreshToken;
    const qint64 expiresIn = qint64(object.value(QLatin1String("expires_in")).toDouble());
    // expires_in is in seconds: 14400 gives now plus 14,400,000 ms; a missing or zero value gives
    // 0, an unknown expiry.
    m_expiresAtMs = expiresIn > 0 ? QDateTime::currentMSecsSinceEpoch() + expiresIn * 1000 : 0;
    const QString token = object.value(QLatin1String("access_token")).toString();
    SecretFilter::setSecret(QStringLiteral("dropbox-access-token"), token);
    SecretFilter::setSecret(QStringLiteral("dropbox-refresh-token"), m_refreshToken);
    // Last, so accessTokenChanged listeners already see the new refresh token and expiry.
    setAccessToken(token);
}

void QDropboxAuth::managerFinished(QNetworkReply *reply)
{
    // Deleted later, not now, so the reply can still be read below.
    reply->deleteLater();
    const bool refreshing = reply->property(kRefreshing).toBool();
    // A reply aborted by the time-out timer may be closed; its body is then taken as empty.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    // An answer without an access_token counts as a failure even when the network reported no
    // error.
    const bool failed =
        reply->error() != QNetworkReply::NoError || QJsonDocument::fromJson(body)
                                                        .object()
                                                        .value(QLatin1String("access_token"))
                                                        .toString()
                                                        .isEmpty();
    if (refreshing) {
        // Cleared before refreshFinished, so a waiter may start another renewal from its handler.
        m_refreshing = false;
        if (failed) {
            qCDebug(lcUpload) << "Dropbox token renewal failed" << reply->error()
                              << DropboxNetwork::errorTag(body);
            emit error(QStringLiteral("Auth error: ") + QString::fromUtf8(body));
        } else {
            readToken(body);
        }
        // Emitted on success and on failure, so every withFreshToken() waiter gets an answer.
        emit refreshFinished(!failed);
        return;
    }
    if (failed) {
        emit error(QStringLiteral("Auth error: ") + QString::fromUtf8(body));
        // The user's text is the network failure's text, or Dropbox's body when the network
        // succeeded but no token came.
        emit authFailed(tr("Dropbox refused the authorisation: %1")
                            .arg(reply->error() != QNetworkReply::NoError
                                     ? DropboxNetwork::errorText(reply)
                                     : QString::fromUtf8(body)));
        return;
    }
    // The listener has served its purpose once the code is exchanged.
    closeListener();
    readToken(body);
    // Only a new authorisation completes; a renewed token is the same account.
    emit authComplete();
}

QNetworkRequest &QDropboxAuth::authRequest(QNetworkRequest &request) const
{
    // Uses the current access token; callers wanting a fresh one go through withFreshToken()
    // first.
    request.setRawHeader("Authorization", "Bearer " + m_accessToken.toUtf8());
    // Dropbox's RPC calls without arguments want no content type; a later header replaces it.
    request.setRawHeader("Content-Type", " ");
    return request;
}
