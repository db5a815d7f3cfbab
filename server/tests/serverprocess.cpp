/*
 * Runs the real server binary as a child process for tests. start() puts the fixed arguments
 * together once, with database arguments when a cluster is named, and keeps them so restart() can
 * relaunch with the same data folder and database. launch() waits for the "listening on" line on
 * standard output to learn the scheme and port. Standard error goes to server.log, which log(),
 * secretInLog() and error messages read back.
 */
#include "serverprocess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <csignal>

ServerProcess::ServerProcess() = default;

// Kills a server still running and waits up to 5 s, so that no child outlives the test before the
// temporary folder is removed.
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
    // ZELTO_SERVER_BINARY is also a compile-time macro, the default path when the variable is
    // unset.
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
    // An empty array before the first launch, because the file does not exist yet.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList ServerProcess::postgresqlArguments()
{
    // ZELTO_TEST_CLUSTER names the folder of a running scripts/cluster: each server then gets
    // a new database of its own on the cluster's PostgreSQL instead of a SQLite file.
    const QString clusterDir = qEnvironmentVariable("ZELTO_TEST_CLUSTER");
    // Without the variable the server keeps its default database in the data folder.
    if (clusterDir.isEmpty())
        return QStringList();
    QFile envFile(clusterDir + QStringLiteral("/cluster.env"));
    if (!envFile.open(QIODevice::ReadOnly))
        return QStringList{QStringLiteral("--database-url"), QStringLiteral("missing-cluster")};
    QMap<QString, QString> env;
    for (const QByteArray &line : envFile.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        // Splits at the first '=', so a value may contain more; lines with no key or no '=' are
        // skipped.
        if (equals > 0)
            env.insert(QString::fromUtf8(line.left(equals)),
                       QString::fromUtf8(line.mid(equals + 1)));
    }
    // Set in this process's environment, so createdb below and the server started later inherit
    // it.
    qputenv("PGPASSFILE", env.value(QStringLiteral("PGPASSFILE")).toLocal8Bit());
    QUrl url(env.value(QStringLiteral("DATABASE_URL")));
    // E.g. pid 4242 gives "test_4242_<milliseconds>", so servers of one run and of parallel runs
    // get separate databases.
    const QString name = QStringLiteral("test_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch());
    QProcess createdb;
    // Runs as the postgres role with -O set to the URL's user, so the new database belongs to the
    // role the server connects as.
    createdb.start(env.value(QStringLiteral("PGBIN")) + QStringLiteral("/createdb"),
                   {QStringLiteral("-h"), url.host(), QStringLiteral("-p"),
                    QString::number(url.port()), QStringLiteral("-U"), QStringLiteral("postgres"),
                    QStringLiteral("-O"), url.userName(), name});
    createdb.waitForFinished(30000);
    // Only the path changes: host, port and user stay those of the cluster's URL.
    url.setPath(QLatin1Char('/') + name);
    return {QStringLiteral("--database"), QStringLiteral("postgresql"),
            QStringLiteral("--database-url"), url.toString()};
}

bool ServerProcess::start(const QStringList &arguments)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // Port 0 lets the system pick a free port, which launch() reads back. The empty --config=
    // means no configuration file. The caller's arguments come last.
    m_arguments = QStringList{QStringLiteral("--address"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("--port"),    QStringLiteral("0"),
                              QStringLiteral("--data"),    dataDir(),
                              QStringLiteral("--config=")} +
                  postgresqlArguments() + arguments;
    return launch();
}

bool ServerProcess::restart()
{
    if (m_arguments.isEmpty() || isRunning()) {
        m_error = QStringLiteral("not started before, or still running");
        return false;
    }
    return launch();
}

bool ServerProcess::launch()
{
    // Append keeps the log of earlier runs when restart() launches again.
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    m_process.start(binary(), m_arguments);
    static const QRegularExpression line(
        QStringLiteral("^listening on (https?)://127\\.0\\.0\\.1:(\\d+)$"));
    const QDeadlineTimer deadline(20000);
    QByteArray output;
    while (!deadline.hasExpired()) {
        // canReadLine comes first: lines already buffered would raise no further readyRead, and
        // waiting for one would waste the deadline.
        if (m_process.canReadLine() || m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            while (m_process.canReadLine()) {
                // Keeps the last line read for the error message when no line matches.
                output = m_process.readLine().trimmed();
                const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
                if (match.hasMatch()) {
                    m_scheme = match.captured(1);
                    m_port = match.captured(2).toInt();
                    return true;
                }
            }
        }
        // A server that exited early ends the wait at once instead of after the 20 s deadline.
        if (m_process.state() == QProcess::NotRunning)
            break;
    }
    m_error = QStringLiteral("the server did not start: %1 %2")
                  .arg(QString::fromUtf8(output), QString::fromUtf8(log()));
    return false;
}

int ServerProcess::stop(int signal)
{
    // Stopped already: the code of that earlier end, or -1 if it crashed.
    if (!isRunning())
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    ::kill(pid_t(m_process.processId()), signal);
    // After 15 s without an exit, the process is killed, and -1 reports that it did not stop on
    // the signal.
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
        // Empty entries are skipped.
        if (!secret.isEmpty() && text.contains(secret.toUtf8()))
            return secret;
    }
    return QString();
}

qint64 ServerProcess::residentBytes() const
{
    // Linux only: with no /proc, open fails and the result is 0.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
    if (!isRunning() || !status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}
