/*
 * Sends requests over one QNetworkAccessManager with the TLS configuration built in the
 * constructor. request() builds each request and get/post/put/send hand it on. finish() runs a
 * local event loop until the reply ends, then copies status, error, body and headers into a Reply.
 * The start* methods return the reply unfinished so several can run at once; wait() passes it to
 * finish() later. m_secrets gathers the client secret, passwords and tokens for the tests' log
 * checks, and raw() writes bytes over its own TLS socket.
 */
#include "serviceclient.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTimer>
#include <QUrlQuery>

const char ServiceClient::clientId[] = "1_win";
// The constructor adds this value to m_secrets, so log checks look for it too.
const char ServiceClient::clientSecret[] = "7twt4xqu4gi8pp4wa5uh5udxn9qw5tm0ahd6mm2af6cn6fu4cc";

QByteArray ServiceClient::Reply::header(const QByteArray &name) const
{
    // Linear search, ignoring case: of duplicated headers such as two Set-Cookie the first wins;
    // when the name is absent the result is empty.
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

QJsonObject ServiceClient::Reply::json() const
{
    // A body that is not JSON, or is a JSON array, gives an empty object.
    return QJsonDocument::fromJson(body).object();
}

ServiceClient::ServiceClient(const QUrl &baseUrl, const QString &caFile) : m_baseUrl(baseUrl)
{
    m_ssl = QSslConfiguration::defaultConfiguration();
    // Replaces the default roots with the server's CA, so a certificate it did not sign fails
    // verification; an unreadable file leaves no trusted root at all.
    m_ssl.setCaCertificates(QSslCertificate::fromPath(caFile));
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_secrets.append(QString::fromLatin1(clientSecret));
}

QUrl ServiceClient::url(const QString &pathAndQuery) const
{
    return QUrl(m_baseUrl.toString() + pathAndQuery, QUrl::StrictMode);
}

QNetworkRequest ServiceClient::request(const QString &pathAndQuery, const QString &token) const
{
    QNetworkRequest request(url(pathAndQuery));
    request.setSslConfiguration(m_ssl);
    // Manual redirects let a caller see a 303 and its Set-Cookie itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // A stalled transfer ends after 30 s with an error, so finish() cannot wait forever.
    request.setTransferTimeout(30000);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

ServiceClient::Reply ServiceClient::finish(QNetworkReply *reply)
{
    // A reply that has already finished emits finished no more; entering the loop for it would
    // never return.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Reply result;
    // 0 when no HTTP answer came, e.g. after a refused connection or a TLS failure.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    // The reply is freed once control is back in an event loop, so the caller must not use the
    // pointer after this.
    reply->deleteLater();
    return result;
}

ServiceClient::Reply ServiceClient::get(const QNetworkRequest &request)
{
    return finish(m_manager.get(request));
}

ServiceClient::Reply ServiceClient::post(const QNetworkRequest &request, const QByteArray &body)
{
    return finish(m_manager.post(request, body));
}

ServiceClient::Reply ServiceClient::post(const QNetworkRequest &request, QHttpMultiPart *form)
{
    QNetworkReply *reply = m_manager.post(request, form);
    // The form lives as long as the reply and is freed with it, so the caller hands over
    // ownership.
    form->setParent(reply);
    return finish(reply);
}

ServiceClient::Reply ServiceClient::put(const QNetworkRequest &request, const QByteArray &body)
{
    return finish(m_manager.put(request, body));
}

ServiceClient::Reply ServiceClient::send(const QByteArray &method, const QNetworkRequest &request,
                                         const QByteArray &body)
{
    // For verbs without a method of their own, e.g. "DELETE".
    return finish(m_manager.sendCustomRequest(request, method, body));
}

QHttpMultiPart *ServiceClient::loginForm(const QString &email, const QByteArray &password,
                                         const QByteArray &grantType)
{
    // The caller owns the form until it is passed to post().
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const auto add = [form](const char *name, const QByteArray &value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"") + name + '"');
        part.setBody(value);
        form->append(part);
    };
    add("grant_type", grantType);
    add("username", email.toUtf8());
    add("password", password);
    return form;
}

QByteArray ServiceClient::basicAuthorization(const QByteArray &id, const QByteArray &secret)
{
    // E.g. id "a" and secret "b": "a:b" encodes to "YTpi", giving "Basic YTpi".
    return "Basic " + (id + ':' + secret).toBase64();
}

ServiceClient::Reply ServiceClient::passwordGrant(const QString &email, const QByteArray &password)
{
    QNetworkRequest login = request(QStringLiteral("/oauth2/token"));
    login.setRawHeader("Authorization", basicAuthorization());
    // Recorded before sending, so the password is looked for in logs even when the login fails.
    m_secrets.append(QString::fromUtf8(password));
    const Reply reply = post(login, loginForm(email, password));
    const QString token = reply.json().value(QStringLiteral("access_token")).toString();
    if (!token.isEmpty())
        m_secrets.append(token);
    return reply;
}

QString ServiceClient::token(const QString &email, const QByteArray &password)
{
    // A failed grant has no access_token, which gives an empty string.
    return passwordGrant(email, password).json().value(QStringLiteral("access_token")).toString();
}

QNetworkReply *ServiceClient::startInitUpload(const QString &token, const QByteArray &body,
                                              const QByteArray &requestKey)
{
    QNetworkRequest init =
        request(QStringLiteral("/drive/v1/files?fields=id,alternateLink,selfLink"), token);
    init.setRawHeader("Content-Type", "application/json");
    // With no key the header is left off completely rather than sent empty.
    if (!requestKey.isEmpty())
        init.setRawHeader("Idempotency-Key", requestKey);
    return m_manager.post(init, body);
}

QString ServiceClient::initUpload(const QString &token, const QByteArray &body,
                                  const QByteArray &requestKey)
{
    return finish(startInitUpload(token, body, requestKey))
        .json()
        .value(QStringLiteral("id"))
        .toString();
}

QByteArray ServiceClient::extendedDisposition(const QString &name)
{
    // E.g. "a b.png" becomes "attachment; filename*=UTF-8'ru'a%20b.png"; unreserved characters
    // stay as they are.
    return "attachment; filename*=UTF-8'ru'" + QUrl::toPercentEncoding(name);
}

QNetworkReply *ServiceClient::startPutFile(const QString &token, const QString &itemId,
                                           const QString &name, const QByteArray &content,
                                           const QByteArray &requestKey)
{
    QNetworkRequest upload = request(
        QStringLiteral("/upload/drive/v1/files/") + itemId + QStringLiteral("?fields=id"), token);
    upload.setRawHeader("Content-Disposition", extendedDisposition(name));
    if (!requestKey.isEmpty())
        upload.setRawHeader("Idempotency-Key", requestKey);
    return m_manager.put(upload, content);
}

QNetworkReply *ServiceClient::startPostFile(const QString &token, const QString &folderId,
                                            const QString &name, const QByteArray &content,
                                            const QByteArray &requestKey)
{
    QNetworkRequest upload =
        request(QStringLiteral("/upload/drive/v1/files?fields=id&parent=") + folderId, token);
    // The plain filename form with the raw UTF-8 bytes of the name, unlike the extended form of
    // startPutFile().
    upload.setRawHeader("Content-Disposition", "attachment; filename=" + name.toUtf8());
    upload.setRawHeader("Content-Type", "application/octet-stream");
    if (!requestKey.isEmpty())
        upload.setRawHeader("Idempotency-Key", requestKey);
    return m_manager.post(upload, content);
}

ServiceClient::Reply ServiceClient::putFile(const QString &token, const QString &itemId,
                                            const QString &name, const QByteArray &content,
                                            const QByteArray &requestKey)
{
    return finish(startPutFile(token, itemId, name, content, requestKey));
}

ServiceClient::Reply ServiceClient::postFile(const QString &token, const QString &folderId,
                                             const QString &name, const QByteArray &content,
                                             const QByteArray &requestKey)
{
    return finish(startPostFile(token, folderId, name, content, requestKey));
}

QByteArray ServiceClient::raw(const QByteArray &request, int timeoutMs)
{
    QSslSocket socket;
    socket.setSslConfiguration(m_ssl);
    socket.connectToHostEncrypted(m_baseUrl.host(), quint16(m_baseUrl.port()));
    // Empty when the handshake fails or takes longer than the time-out.
    if (!socket.waitForEncrypted(timeoutMs))
        return QByteArray();
    socket.write(request);
    QByteArray answer;
    QEventLoop loop;
    QObject::connect(&socket, &QSslSocket::readyRead, &loop, [&] {
        answer += socket.readAll();
        // One reply is enough: stop once its headers and declared body are in.
        const int end = answer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const int at = answer.toLower().indexOf("content-length:");
        const int length =
            at < 0 ? 0 : answer.mid(at + 15, answer.indexOf('\r', at) - at - 15).trimmed().toInt();
        // E.g. headers ending at index 40 and "Content-Length: 5" finish at 40 + 4 + 5 = 49 bytes.
        if (answer.size() >= end + 4 + length)
            loop.quit();
    });
    QObject::connect(&socket, &QSslSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Collects bytes that arrived after the loop last read, e.g. when it ended on disconnect or
    // time-out.
    answer += socket.readAll();
    return answer;
}
