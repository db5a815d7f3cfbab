#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// OpenSSH's sshd on 127.0.0.1 and a free port with its own host key and configuration in a
// temporary folder, serving SFTP, for as long as the object lives. An sshd started by an
// ordinary user can log in only that user, by key: the fixture makes a throwaway client key
// at ~/.ssh/id_rsa, which libcurl offers by default, and authorizes only that key. So it
// needs the private HOME the test runner gives every test, and refuses to run without one.
class SftpTestServer
{
public:
    SftpTestServer();
    ~SftpTestServer();
    SftpTestServer(const SftpTestServer &) = delete;
    SftpTestServer &operator=(const SftpTestServer &) = delete;

    bool start(int port = 0);
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    QString errorString() const { return m_error; }
    int port() const { return m_port; }
    // The account sshd runs as, the only one it logs in.
    QString user() const;
    // An absolute folder the user can write to.
    QString root() const;
    // The host key as ssh-keygen shows it: "SHA256:...".
    QString fingerprint() const;
    // A known_hosts line for this server with a different key of the same kind.
    QByteArray otherKeyLine() const;

private:
    bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr);
    bool writeConfig();

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
