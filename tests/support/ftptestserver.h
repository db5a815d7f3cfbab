#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// An FTP server on 127.0.0.1 and a free port with one throwaway user, serving a temporary
// folder, for as long as the object lives. It runs unprivileged: a small pyftpdlib script
// (ftpserver.py beside this file), since vsftpd can log in non-anonymous users only through
// PAM and real system accounts.
class FtpTestServer
{
public:
    FtpTestServer();
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer &) = delete;
    FtpTestServer &operator=(const FtpTestServer &) = delete;

    // False with errorString() on failure. `port` 0 picks a free one; `readLimit` caps what
    // the server takes in, in bytes per second (0: no cap).
    bool start(int port = 0, int readLimit = 0);
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    QString errorString() const { return m_error; }
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("ann"); }
    QString password() const { return QStringLiteral("ftp-Secret-4711"); }
    // The folder the user logs into; "/" on the server.
    QString root() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
