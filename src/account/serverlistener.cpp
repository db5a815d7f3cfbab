#include "account/serverlistener.h"

#include "common/tracecategories.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {

// A request line and a few headers; anything longer is not our browser coming back.
constexpr int kMaxRequestBytes = 16384;

// The static body is built once. Content-Length is taken from its size, so the browser knows where
// the reply ends before the close.
QByteArray badRequest()
{
    static const QByteArray body =
        "<html><head><title>400 Bad Request</title></head><body bgcolor=\"white\"><center>"
        "<h1>400 Bad Request</h1></center><hr><center>Zelto</center></body></html>";
    return "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html; charset=utf-8\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

ServerListener::ServerListener(QObject *parent) : QTcpServer(parent), m_ports(defaultPorts())
{
    // The registration lets a QTcpSocket pointer travel as a signal argument, such as the one in
    // checkCode, through queued connections.
    qRegisterMetaType<QTcpSocket *>();
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        qCDebug(lcAccount) << "the browser login timed out";
        stopLogin();
        emit loginTimedOut();
    });
    connect(this, &QTcpServer::newConnection, this, &ServerListener::newClient);
}

QList<quint16> ServerListener::defaultPorts()
{
    QList<quint16> ports;
    // Ten ports from each base: 62000–62009, 63000–63009, 64000–64009 and 65000–65009, forty in
    // all, tried in this order.
    for (quint16 base : {62000, 63000, 64000, 65000}) {
        for (quint16 i = 0; i < 10; ++i)
            ports << quint16(base + i);
    }
    return ports;
}

bool ServerListener::startLogin(const QString &state, int timeoutMs)
{
    // A second start first drops the old state and closes the old port, so only one login is
    // pending at a time.
    stopLogin();
    for (quint16 port : m_ports) {
        if (listen(QHostAddress::LocalHost, port)) {
            qCDebug(lcAccount) << "*2" << port;
            m_state = state;
            m_timeout.start(timeoutMs);
            return true;
        }
        // Holds the error of the latest failed port, which lastError() reports when every
        // candidate fails.
        m_lastError = errorString();
        qCDebug(lcAccount) << "*1" << m_lastError;
    }
    return false;
}

void ServerListener::stopLogin()
{
    m_timeout.stop();
    m_state.clear();
    if (isListening())
        close();
}

void ServerListener::newClient()
{
    // The loop drains every queued connection, since one newConnection signal can stand for
    // several.
    while (QTcpSocket *socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, &ServerListener::clientReady);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
    }
}

void ServerListener::answer(QTcpSocket *socket, const QByteArray &reply)
{
    m_pending.remove(socket);
    // Bytes arriving after the answer must not reach clientReady, whose operator[] would create a
    // new m_pending entry.
    disconnect(socket, &QTcpSocket::readyRead, this, &ServerListener::clientReady);
    socket->write(reply);
    socket->disconnectFromHost();
}

void ServerListener::clientReady()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    QByteArray &request = m_pending[socket];
    request += socket->readAll();
    // The size limit is checked before the header test, so a header that never ends is refused
    // instead of growing without bound.
    if (request.size() > kMaxRequestBytes) {
        answer(socket, badRequest());
        return;
    }
    // Wait for the whole header block before judging.
    if (!request.contains("\r\n\r\n"))
        return;

    // Example: "GET /?code=abc&state=xyz HTTP/1.1" splits into three parts. A shorter line gives
    // an empty target whose path is not "/", so it is refused.
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    const QUrl target(QString::fromLatin1(line.value(1)));
    const QUrlQuery query(target);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // With m_state empty (no login pending, or one already answered), every request is refused.
    const bool expected = line.size() == 3 && line.at(0) == "GET" && target.path() == "/" &&
                          !m_state.isEmpty() && state == m_state && !code.isEmpty();
    if (!expected) {
        qCDebug(lcAccount) << "the login listener refused a request";
        answer(socket, badRequest());
        return;
    }

    answer(socket, "HTTP/1.1 303 See Other\r\nLocation: https://" + m_redirectHost.toUtf8() +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Stop and report once this socket's own signal has returned.
    m_state.clear();
    // The socket deletes itself after disconnecting, so the QPointer may be null by the time the
    // queued call runs, and checkCode can carry null.
    QPointer<QTcpSocket> client(socket);
    QMetaObject::invokeMethod(
        this,
        [this, client, code] {
            stopLogin();
            emit checkCode(client.data(), code);
        },
        Qt::QueuedConnection);
}
