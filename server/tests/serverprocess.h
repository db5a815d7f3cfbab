#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The real zelto-server binary on 127.0.0.1 and a free port, with a throwaway data folder.
// Its standard error (the server's log) goes to a file beside the data folder, so tests can
// check what the server wrote.
class ServerProcess
{
public:
    ServerProcess();
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // Starts with --address 127.0.0.1 --port 0 --data DIR and no configuration file (an
    // --config in `arguments` names one) plus `arguments`; waits for the "listening on" line. False
    // with errorString() on failure.
    bool start(const QStringList &arguments = QStringList());
    // Starts once more after stop(), with the data folder, database and arguments of start().
    bool restart();
    // SIGTERM (or `signal`), then waits; the exit code, or -1 when it did not end cleanly.
    int stop(int signal = 15);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    QString errorString() const { return m_error; }
    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    // The server's resident memory in bytes (0 when it is not running).
    qint64 residentBytes() const;
    QUrl baseUrl() const;
    QString dataDir() const;
    QString caFile() const;
    // Everything the server wrote to standard error so far.
    QByteArray log() const;

    static QString binary();
    // The first of `secrets` that appears in the log (they never should); empty when none.
    QString secretInLog(const QStringList &secrets) const;

private:
    static QStringList postgresqlArguments();
    bool launch();

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_scheme = QStringLiteral("https");
    QString m_error;
    QStringList m_arguments;
};
