/*
 * Runs the system's sshd as a child process on a loopback port, with its configuration, keys, pid
 * file and log in a temporary folder, for SFTP tests that log in as the current user by key.
 * start() refuses unless the home folder is an isolated test home. It creates a client key in
 * ~/.ssh if there is none, generates a host key and a spare key, and authorises the client key
 * before launching sshd. The server counts as up once its port answers with an SSH banner.
 * fingerprint() and otherKeyLine() read the generated public keys.
 */
#include "support/sftptestserver.h"

#include "support/stopprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

// Listens on port 0 so the system assigns a free port, and reports it; the probe stops listening
// on return, leaving the port for sshd. Returns 0 when listening fails.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

SftpTestServer::SftpTestServer() = default;

SftpTestServer::~SftpTestServer()
{
    stop();
}

QString SftpTestServer::user() const
{
    // The effective user's login name, empty when the account database has no entry; sshd logs in
    // this account.
    const passwd *entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString SftpTestServer::root() const
{
    return m_dir.filePath(QStringLiteral("files"));
}

bool SftpTestServer::run(const QString &program, const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Fails after 30 s, on a crash or on a non-zero exit, and puts the merged output into m_error;
    // output is handed back only on success.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    if (output)
        *output = process.readAll();
    return true;
}

bool SftpTestServer::writeConfig()
{
    QFile config(m_dir.filePath(QStringLiteral("sshd_config")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    const QString dir = m_dir.path();
    // %1 is the port and each %2 the temporary folder, so the host key, pid file and authorized
    // keys all come from there.
    config.write(QStringLiteral("Port %1\n"
                                "ListenAddress 127.0.0.1\n"
                                "HostKey %2/host_key\n"
                                "PidFile %2/sshd.pid\n"
                                "AuthorizedKeysFile %2/authorized_keys\n"
                                "PubkeyAuthentication yes\n"
                                "PubkeyAcceptedAlgorithms +ssh-rsa\n"
                                // The real account's password is never asked for.
                                "PasswordAuthentication no\n"
                                "KbdInteractiveAuthentication no\n"
                                "PermitRootLogin prohibit-password\n"
                                "UsePAM no\n"
                                "StrictModes no\n"
                                "LogLevel ERROR\n"
                                "Subsystem sftp internal-sftp\n")
                     .arg(m_port)
                     .arg(dir)
                     .toLocal8Bit());
    return true;
}

bool SftpTestServer::start(int port)
{
    const QString home = QDir::homePath();
    // The client key goes into the home folder, so start() proceeds only when the home path
    // contains "/zelto-test.".
    if (!home.contains(QLatin1String("/zelto-test."))) {
        m_error =
            QStringLiteral("refusing to put a key into %1: run through tests/support/isolated")
                .arg(home);
        return false;
    }
    if (!m_dir.isValid() || !QDir().mkpath(root())) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString keys = home + QStringLiteral("/.ssh");
    QDir().mkpath(keys);
    // Owner-only access, 0700.
    QFile::setPermissions(keys,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString clientKey = keys + QStringLiteral("/id_rsa");
    // An existing client key is kept; a new one is a 2048-bit RSA key in PEM format.
    if (!QFile::exists(clientKey) &&
        !run(QStringLiteral("ssh-keygen"),
             {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("rsa"),
              QStringLiteral("-b"), QStringLiteral("2048"), QStringLiteral("-m"),
              QStringLiteral("PEM"), QStringLiteral("-N"), QString(), QStringLiteral("-f"),
              clientKey}))
        return false;
    // Both ed25519 keys go into the temporary folder: host_key is the one sshd presents, and
    // other_key is used only by otherKeyLine().
    for (const QString &name : {QStringLiteral("host_key"), QStringLiteral("other_key")}) {
        if (!run(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                  QStringLiteral("-N"), QString(), QStringLiteral("-f"), m_dir.filePath(name)}))
            return false;
    }
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(m_dir.filePath(QStringLiteral("authorized_keys")));
    if (!QFile::copy(clientKey + QStringLiteral(".pub"),
                     m_dir.filePath(QStringLiteral("authorized_keys")))) {
        m_error = QStringLiteral("cannot authorize the client key");
        return false;
    }
    // sshd started by root insists on its privilege-separation folder.
    if (geteuid() == 0)
        QDir().mkpath(QStringLiteral("/run/sshd"));

    // Up to three tries. With port 0 each try probes a new free port, so a port taken before sshd
    // binds it costs only one try; with a fixed port the same port is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = port > 0 ? port : freePort();
        // The configuration holds the port, so it is written again on every try.
        if (m_port == 0 || !writeConfig()) {
            m_error = QStringLiteral("no free port or no configuration");
            return false;
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Each try truncates sshd.log, so the log read on failure comes from the last try.
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("sshd.log")));
        m_process.start(QStringLiteral("/usr/sbin/sshd"),
                        {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                         m_dir.filePath(QStringLiteral("sshd_config"))});
        const QDeadlineTimer deadline(10000);
        // Polls until 10 s pass or sshd exits; a connection alone is not enough, and the first
        // line read must be the SSH identification string.
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            if (socket.waitForConnected(500) && socket.waitForReadyRead(2000) &&
                socket.readLine().startsWith("SSH-"))
                return true;
            QThread::msleep(50);
        }
        // This try's process is stopped before m_process starts again.
        stop();
    }
    QFile log(m_dir.filePath(QStringLiteral("sshd.log")));
    log.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("sshd did not start: ") + QString::fromLocal8Bit(log.readAll());
    return false;
}

void SftpTestServer::stop()
{
    stopProcess(m_process);
}

QString SftpTestServer::fingerprint() const
{
    QProcess keygen;
    keygen.start(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"),
                  QStringLiteral("-f"), m_dir.filePath(QStringLiteral("host_key.pub"))});
    keygen.waitForFinished(10000);
    // "256 SHA256:... comment (ED25519)"
    return QString::fromLatin1(keygen.readAllStandardOutput()).section(QLatin1Char(' '), 1, 1);
}

QByteArray SftpTestServer::otherKeyLine() const
{
    QFile key(m_dir.filePath(QStringLiteral("other_key.pub")));
    if (!key.open(QIODevice::ReadOnly))
        return QByteArray();
    const QList<QByteArray> parts = key.readAll().trimmed().split(' ');
    return "[127.0.0.1]:" + QByteArray::number(m_port) + ' ' + parts.value(0) + ' ' +
           parts.value(1) + '\n';
}
