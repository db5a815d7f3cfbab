#include "upload/dropbox/qdropboxauthsocket.h"

#include "common/tracecategories.h"

#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr int kDefaultTimeoutMs = 5 * 60 * 1000;
// A browser's request head is far smaller; more is not a browser.
constexpr int kMaxHeadBytes = 16 * 1024;

// Sent as is for the accepted redirect. It has no Content-Length, so with Connection: close the
// browser takes the body to be everything up to the close.
const char kCompletePage[] = "HTTP/1.1 200 OK\r\n"
                             "Date: Wed, 11 Feb 2009 11:20:59 GMT\r\n"
                             "Server: Apache\r\n"
                             "X-Powered-By: PHP/5.2.4-2ubuntu5wm1\r\n"
                             "Last-Modified: Wed, 11 Feb 2009 11:20:59 GMT\r\n"
                             "Content-Language: ru\r\n"
                             "Connection: close\r\n"
                             "\r\n"
                             "drpbox auth complete";

} // namespace

QDropboxAuthSocket::QDropboxAuthSocket(QObject *parent) : QTcpServer(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDefaultTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        qCDebug(lcUpload) << "Dropbox authorisation: no answer from the browser";
        finish();
        emit timedOut();
    });
    connect(this, &QTcpServer::newConnection, this, &QDropboxAuthSocket::newClient);
}

bool QDropboxAuthSocket::listenFor(quint16 port, const QString &state, const QString &path)
{
    // Stored before listening, so a connection that arrives at once is judged against this flow's
    // values.
    m_state = state;
    m_path = path;
    if (!listen(QHostAddress::LocalHost, port))
        return false;
    m_timer.start();
    return true;
}

void QDropboxAuthSocket::newClient()
{
    while (QTcpSocket *socket = nextPendingConnection()) {
        // An answer must reach the browser even when the listener closes right after it.
        socket->setParent(nullptr);
        m_heads.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, &QDropboxAuthSocket::clientReady);
        // deleteLater on disconnect frees the socket, and the destroyed handler then drops its
        // m_heads entry, so no deleted socket stays in the hash.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_heads.remove(socket); });
    }
}

void QDropboxAuthSocket::clientReady()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || !m_heads.contains(socket))
        return;
    QByteArray &head = m_heads[socket];
    head += socket->readAll();
    // Only the request line is needed. Until its CRLF arrives the bytes wait in m_heads, and a
    // head past 16384 bytes without one gets a 400.
    const int lineEnd = head.indexOf("\r\n");
    if (lineEnd < 0) {
        if (head.size() > kMaxHeadBytes)
            answer(socket, "400 Bad Request", "bad request");
        return;
    }
    // "GET /?code=...&state=... HTTP/1.1"
    const QList<QByteArray> parts = head.left(lineEnd).split(' ');
    // Removed before any answer, so later bytes on this socket fail the contains() check above and
    // are ignored.
    m_heads.remove(socket);
    // For example, "GET /?code=abc&state=xyz HTTP/1.1" splits into exactly three parts, while a
    // POST, or a target with a space in it, gets a 400.
    if (parts.size() != 3 || parts.at(0) != "GET" || !parts.at(2).startsWith("HTTP/1.")) {
        answer(socket, "400 Bad Request", "bad request");
        return;
    }
    const QUrl target = QUrl::fromEncoded(parts.at(1));
    if (target.path() != m_path) {
        answer(socket, "404 Not Found", "not found");
        return;
    }
    const QUrlQuery query(target);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // An empty m_state means no flow is open, because finish() clears it. A redirect after the
    // first one, or before listenFor(), is therefore refused whatever state it carries.
    if (m_state.isEmpty() || state != m_state) {
        qCDebug(lcUpload) << "Dropbox authorisation: a redirect with a foreign state, ignored";
        answer(socket, "400 Bad Request", "unknown authorisation request");
        return;
    }
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // The browser gets this page whether a code or a refusal came back. finish() runs before the
    // signals, so their slots find the listener already closed.
    socket->write(kCompletePage);
    socket->disconnectFromHost();
    finish();
    if (!code.isEmpty()) {
        emit codeComplete(code);
        return;
    }
    // error_description is preferred to error, and with neither of them denied carries an empty
    // text.
    QString reason = query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
    if (reason.isEmpty())
        reason = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    emit denied(reason);
}

void QDropboxAuthSocket::answer(QTcpSocket *socket, const QByteArray &status,
                                const QByteArray &body)
{
    m_heads.remove(socket);
    // Content-Length is the body's byte count, for example 9 for "not found".
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

void QDropboxAuthSocket::finish()
{
    m_timer.stop();
    m_state.clear();
    close();
}
