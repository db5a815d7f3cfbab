#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The built zelto program run as a child process with its own HOME and XDG folders under
// `root`, on the offscreen platform, so tests can read what it prints.
class ZeltoProcess
{
public:
    explicit ZeltoProcess(const QString &root);
    ~ZeltoProcess();

    void setEnvironment(const QString &name, const QString &value);
    void unsetEnvironment(const QString &name);
    // Runs on the real xcb platform of the test's DISPLAY instead of offscreen.
    void useDisplay();
    void start(const QStringList &arguments);
    // The same, through the shell, where each "%X" becomes the name "bad\xff.png", which is
    // not valid UTF-8 (QProcess passes only text).
    void startWithRawNames(const QStringList &arguments);
    // Runs another program (a launcher script) in the same environment.
    void startProgram(const QString &program, const QStringList &arguments);
    void setWorkingDirectory(const QString &folder);
    // Waits until the trace (standard error) contains text; false on time-out or exit.
    bool waitForTrace(const QString &text, int timeoutMs = 20000);
    bool waitForExit(int timeoutMs = 20000);
    void stop();

    int exitCode() const { return m_process.exitCode(); }
    qint64 processId() const { return m_process.processId(); }
    QString standardOutput();
    QString trace();

    QString dataFolder() const { return m_root + QStringLiteral("/data/Zelto/"); }
    QString homeFolder() const { return m_root + QStringLiteral("/home"); }

private:
    void collect();

    QString m_root;
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};
