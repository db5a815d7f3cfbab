#include "app/singleapplication.h"

#include "app/commandline.h"
#include "app/handovermessage.h"
#include "common/instancesocket.h"
#include "common/tracecategories.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr int kTimeoutMs = 30000;
// A message is a list of arguments; anything larger is not ours.
constexpr int kMaxMessageBytes = 1 << 20;
} // namespace

SingleApplication::SingleApplication(QObject *parent) : QObject(parent) {}

// The launcher (src/launcher) finds the socket by the same rule, InstanceSocket's.
QString SingleApplication::serverName(bool create)
{
    std::string problem;
    const QString name = QString::fromStdString(InstanceSocket::path(create, &problem));
    if (name.isEmpty())
        qCWarning(lcApp) << "SingleApplication:" << QString::fromStdString(problem);
    return name;
}

bool SingleApplication::sendToRunningInstance(const QStringList &arguments)
{
    const QString name = serverName(false);
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name, QIODevice::ReadWrite);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    // Whoever else listens there would receive the names: only this user's instance may.
    if (!InstanceSocket::peerIsThisUser(int(socket.socketDescriptor()))) {
        qCWarning(lcApp) << "SingleApplication: another user listens on" << name
                         << "- nothing handed over";
        return false;
    }

    // Relative paths mean this launch's folder, which the running instance does not share:
    // the folder goes with the arguments, and the receiver reads them as a first launch would.
    socket.write(HandOverMessage(QDir::currentPath(), arguments.mid(1)).encode());
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kTimeoutMs);
    return true;
}

bool SingleApplication::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(true);
    if (name.isEmpty())
        return false;
    if (!m_server->listen(name)) {
        // A socket file left by a crashed instance: nobody answered on it, so take it over.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) {
            qCWarning(lcApp) << "SingleApplication: cannot listen on" << name
                             << m_server->errorString();
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::acceptConnection);
    return true;
}

void SingleApplication::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        m_pending.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QByteArray &buffer = m_pending[socket];
            buffer += socket->readAll();
            if (buffer.size() > kMaxMessageBytes) {
                qCWarning(lcApp) << "SingleApplication: message too large, dropped";
                buffer.clear();
                socket->abort();
            }
        });
        // The sender closes its end once the whole message is written.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            const QByteArray message = m_pending.take(socket) + socket->readAll();
            socket->deleteLater();
            if (!message.isEmpty())
                dispatch(message);
        });
    }
}

void SingleApplication::dispatch(const QByteArray &data)
{
    HandOverMessage message;
    if (!HandOverMessage::decode(data, &message)) {
        qCWarning(lcApp) << "SingleApplication: malformed message dropped";
        return;
    }
    qCDebug(lcApp) << "SingleApplication: message" << message.arguments();
    if (message.arguments().isEmpty()) {
        emit runnigSecondCopy();
        return;
    }
    const CommandLine commandLine(message.arguments());
    const CommandRequest request = commandLine.request(
        "SingleApplication: Ignoring macOS temporary screenshot:", message.folder());
    switch (request.kind) {
    case CommandRequest::Nothing:
        break;
    case CommandRequest::OpenAudio:
        emit openAudioImageFile(request.files.value(0));
        break;
    case CommandRequest::UploadZip:
        emit uploadFileInZip(request.files);
        break;
    case CommandRequest::Upload:
        emit uploadFile(request.files);
        break;
    case CommandRequest::FullScreen:
        emit fullScreen();
        break;
    case CommandRequest::QuickScreen:
        emit quickScreen();
        break;
    case CommandRequest::FragmentScreen:
        emit screen();
        break;
    case CommandRequest::EditImage:
        emit editImage(request.files.value(0));
        break;
    }
}
