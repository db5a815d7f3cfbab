#include "serverprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

ServerProcess::ServerProcess() = default;

ServerProcess::~ServerProcess()
{
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString ServerProcess::binary()
{
    // ZELTO_SERVER_BINARY in the environment runs the tests against another build.
    const QString given = qEnvironmentVariable("ZELTO_SERVER_BINARY");
    return given.isEmpty() ? QStringLiteral(ZELTO_SERVER_BINARY) : given;
}

QString ServerProcess::dataDir() const
{
    return m_dir.filePath(QStringLiteral("data"));
}

QString ServerProcess::caFile() const
{
    return m_dir.filePath(QStringLiteral("data/ca.pem"));
}

QUrl ServerProcess::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(m_scheme).arg(m_port));
}

QByteArray ServerProcess::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ServerProcess::start(const QStringList &arguments)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    m_process.start(binary(),
                    QStringList{QStringLiteral("--address"), QStringLiteral("127.0.0.1"),
                                QStringLiteral("--port"), QStringLiteral("0"),
                                QStringLiteral("--data"), dataDir(), QStringLiteral("--config=")} +
                        arguments);
    static const QRegularExpression line(
        QStringLiteral("^listening on (https?)://127\\.0\\.0\\.1:(\\d+)$"));
    const QDeadlineTimer deadline(20000);
    QByteArray output;
    while (!deadline.hasExpired()) {
        if (m_process.canReadLine() || m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            while (m_process.canReadLine()) {
                output = m_process.readLine().trimmed();
                const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
                if (match.hasMatch()) {
                    m_scheme = match.captured(1);
                    m_port = match.captured(2).toInt();
                    return true;
                }
            }
        }
        if (m_process.state() == QProcess::NotRunning)
            break;
    }
    m_error = QStringLiteral("the server did not start: %1 %2")
                  .arg(QString::fromUtf8(output), QString::fromUtf8(log()));
    return false;
}

int ServerProcess::stop(int signal)
{
    if (!isRunning())
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    ::kill(pid_t(m_process.processId()), signal);
    if (!m_process.waitForFinished(15000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return -1;
    }
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString ServerProcess::secretInLog(const QStringList &secrets) const
{
    const QByteArray text = log();
    for (const QString &secret : secrets) {
        if (!secret.isEmpty() && text.contains(secret.toUtf8()))
            return secret;
    }
    return QString();
}

qint64 ServerProcess::residentBytes() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
    if (!isRunning() || !status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}
