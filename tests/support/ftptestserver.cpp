/*
 * Runs the FTP test server as a Python child process and learns its port from the child's output.
 * start() creates the served folder, launches the script with root, credentials, port and read
 * limit, and reads lines until one begins with "PORT ". The child's standard error goes to a log
 * file, whose text becomes part of the error when start() fails. The destructor stops the process,
 * so the server lives as long as the object.
 */
#include "support/ftptestserver.h"

#include "support/stopprocess.h"

#include <QDeadlineTimer>
#include <QDir>

FtpTestServer::FtpTestServer() = default;

FtpTestServer::~FtpTestServer()
{
    stop();
}

QString FtpTestServer::root() const
{
    return m_dir.filePath(QStringLiteral("root"));
}

bool FtpTestServer::start(int port, int readLimit)
{
    if (!m_dir.isValid() || !QDir().mkpath(root())) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("ftpserver.log")));
    // Debian's interpreter, where the server module is installed.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(ZELTO_TEST_SUPPORT_DIR "/ftpserver.py"),
                     QStringLiteral("--root"), root(), QStringLiteral("--user"), user(),
                     QStringLiteral("--password"), password(), QStringLiteral("--port"),
                     QString::number(port), QStringLiteral("--read-limit"),
                     QString::number(readLimit)});
    // The script gets up to 15 seconds to report its port; each wait uses the time left, clamped
    // to at least 1 ms.
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT ")) {
                // "PORT 2121" gives mid(5) = "2121" and so port 2121; a rest that is not a number
                // gives 0 and start() returns false.
                m_port = line.mid(5).toInt();
                return m_port > 0;
            }
        }
        // A wait that ends without data stops the loop only once the child has exited; while it
        // still runs, the loop goes on until the deadline.
        if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))) &&
            m_process.state() != QProcess::Running)
            break;
    }
    QFile log(m_dir.filePath(QStringLiteral("ftpserver.log")));
    log.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("the FTP server did not start: ") + m_process.errorString() +
              QLatin1Char(' ') + QString::fromLocal8Bit(log.readAll());
    stop();
    return false;
}

void FtpTestServer::stop()
{
    stopProcess(m_process);
}
