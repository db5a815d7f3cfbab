/*
 * Drives the scripts/cluster helper for tests. start() runs it on a temporary folder and reads the
 * cluster.env it writes into m_env. Each call goes through run(), which passes the server binary
 * in ZELTO_SERVER and turns a timeout, crash or non-zero exit into m_error. The destructor calls
 * stop(), so a failing test still stops a cluster it started.
 */
#include "clusterprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>

ClusterProcess::~ClusterProcess()
{
    stop();
}

QString ClusterProcess::script()
{
    return QStringLiteral(ZELTO_SOURCE_DIR "/scripts/cluster");
}

bool ClusterProcess::run(const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZELTO_SERVER"), QStringLiteral(ZELTO_SERVER_BINARY));
    process.setProcessEnvironment(environment);
    process.start(script(), arguments);
    // Each script call gets up to 120 s. On failure the message names the subcommand and holds
    // both output streams.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = QStringLiteral("scripts/cluster %1 failed: %2")
                      .arg(arguments.first(), QString::fromUtf8(process.readAllStandardError() +
                                                                process.readAllStandardOutput()));
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

bool ClusterProcess::start(int instances, const QStringList &serverArguments)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QByteArray output;
    if (!run(QStringList{QStringLiteral("start"), QStringLiteral("--dir"), m_dir.path(),
                         QStringLiteral("--instances"), QString::number(instances),
                         QStringLiteral("--")} +
                 serverArguments,
             &output))
        return false;
    // This is set before the checks below, so stop() still shuts down what the script started even
    // if those checks fail.
    m_started = true;
    QFile env(m_dir.filePath(QStringLiteral("cluster.env")));
    if (!env.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("no cluster.env");
        return false;
    }
    for (const QByteArray &line : env.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        // A line counts only if its key is non-empty; "A=b=c" gives key A and value "b=c", and the
        // empty piece after the last newline is skipped.
        if (equals > 0)
            m_env.insert(QString::fromUtf8(line.left(equals)),
                         QString::fromUtf8(line.mid(equals + 1)));
    }
    // The script's output must name the same address and CA file that address() and caFile()
    // report.
    if (!output.contains("address " + address().toString().toUtf8()) ||
        !output.contains("ca " + caFile().toUtf8())) {
        m_error = QStringLiteral("unexpected output: ") + QString::fromUtf8(output);
        return false;
    }
    return true;
}

void ClusterProcess::stop()
{
    if (m_started)
        run(QStringList{QStringLiteral("stop"), QStringLiteral("--dir"), m_dir.path()});
    m_started = false;
}

QUrl ClusterProcess::instance(int n) const
{
    return QUrl(value(QStringLiteral("INSTANCE_%1").arg(n)));
}

qint64 ClusterProcess::instancePid(int n) const
{
    QFile file(m_dir.filePath(QStringLiteral("instance-%1/pid").arg(n)));
    // Gives 0 when the pid file cannot be opened or does not hold a number.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

bool ClusterProcess::restartInstance(int n)
{
    return run(QStringList{QStringLiteral("instance-start"), QString::number(n),
                           QStringLiteral("--dir"), m_dir.path()});
}

QString ClusterProcess::createDatabase(const QString &name)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSFILE"), passwordFile());
    process.setProcessEnvironment(environment);
    const QUrl url(databaseUrl());
    process.start(value(QStringLiteral("PGBIN")) + QStringLiteral("/createdb"),
                  {QStringLiteral("-h"), url.host(), QStringLiteral("-p"),
                   QString::number(url.port()), QStringLiteral("-U"), QStringLiteral("postgres"),
                   QStringLiteral("-O"), url.userName(), name});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        m_error = QString::fromUtf8(process.readAllStandardError());
        return QString();
    }
    QUrl created = url;
    // Only the path changes: for name tests the URL keeps its host, port and user and gets path
    // /tests.
    created.setPath(QLatin1Char('/') + name);
    return created.toString();
}

QByteArray ClusterProcess::logs() const
{
    QByteArray all;
    // Instances are read from 1 until the first missing instance folder; an instance without a
    // readable log adds nothing.
    for (int n = 1; QFile::exists(m_dir.filePath(QStringLiteral("instance-%1").arg(n))); ++n) {
        QFile log(m_dir.filePath(QStringLiteral("instance-%1/log").arg(n)));
        if (log.open(QIODevice::ReadOnly))
            all += "--- instance " + QByteArray::number(n) + "\n" + log.readAll();
    }
    return all;
}
