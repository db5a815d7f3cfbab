/*
 * Runs the built program, or another program, as a child in an environment of its own. The
 * constructor creates home, data, config, cache and runtime folders under root, points HOME and
 * the XDG variables at them and selects the offscreen platform. Environment and working-folder
 * changes must come before a start, since QProcess applies them when starting. Every reader drains
 * standard output and standard error into two buffers that only grow, so waitForTrace,
 * standardOutput and trace all see everything printed so far. stop, which the destructor calls,
 * ends the child.
 */
#include "support/zeltoprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

ZeltoProcess::ZeltoProcess(const QString &root) : m_root(root)
{
    for (const char *folder : {"home", "data", "config", "cache", "runtime"})
        QDir().mkpath(m_root + QLatin1Char('/') + QLatin1String(folder));
    // XDG_RUNTIME_DIR is expected to be accessible to its owner alone (mode 0700).
    QFile::setPermissions(m_root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Enabling the zelto.* logging categories puts the trace on standard error, where waitForTrace
    // looks.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zelto.*=true"));
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(m_root + QStringLiteral("/home"));
}

ZeltoProcess::~ZeltoProcess()
{
    stop();
}

void ZeltoProcess::setEnvironment(const QString &name, const QString &value)
{
    QProcessEnvironment env = m_process.processEnvironment();
    env.insert(name, value);
    m_process.setProcessEnvironment(env);
}

void ZeltoProcess::unsetEnvironment(const QString &name)
{
    QProcessEnvironment env = m_process.processEnvironment();
    env.remove(name);
    m_process.setProcessEnvironment(env);
}

void ZeltoProcess::useDisplay()
{
    setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
}

void ZeltoProcess::start(const QStringList &arguments)
{
    m_process.start(QStringLiteral(ZELTO_BINARY), arguments);
    m_process.waitForStarted();
}

void ZeltoProcess::startWithRawNames(const QStringList &arguments)
{
    // $0 is the program passed after the script, and ${1}, ${2}… are the arguments in place; the
    // braces keep positions past 9 correct. For example, {"a","%X"} gives exec "$0" "${1}"
    // followed by printf's output for the second slot.
    QString script = QStringLiteral("exec \"$0\"");
    for (int i = 0; i < arguments.size(); ++i)
        script += arguments.at(i) == QLatin1String("%X")
                      ? QStringLiteral(" \"$(printf 'bad\\377.png')\"")
                      : QStringLiteral(" \"${%1}\"").arg(i + 1);
    startProgram(QStringLiteral("/bin/sh"),
                 QStringList{QStringLiteral("-c"), script, QStringLiteral(ZELTO_BINARY)} +
                     arguments);
}

void ZeltoProcess::startProgram(const QString &program, const QStringList &arguments)
{
    m_process.start(program, arguments);
    m_process.waitForStarted();
}

void ZeltoProcess::setWorkingDirectory(const QString &folder)
{
    m_process.setWorkingDirectory(folder);
}

void ZeltoProcess::collect()
{
    m_out += m_process.readAllStandardOutput();
    m_err += m_process.readAllStandardError();
}

bool ZeltoProcess::waitForTrace(const QString &text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        collect();
        // The whole collected stderr is searched, so text that arrived before this call counts.
        // The check comes before the exit test, so a last line from a child that has already
        // exited is still found.
        if (QString::fromUtf8(m_err).contains(text))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            return false;
        // Blocks at most 100 ms, so the deadline and the child's state are rechecked even when it
        // prints nothing.
        m_process.waitForReadyRead(100);
    }
    return false;
}

bool ZeltoProcess::waitForExit(int timeoutMs)
{
    const bool finished = m_process.waitForFinished(timeoutMs);
    collect();
    return finished && m_process.exitStatus() == QProcess::NormalExit;
}

void ZeltoProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    collect();
}

QString ZeltoProcess::standardOutput()
{
    collect();
    return QString::fromUtf8(m_out);
}

QString ZeltoProcess::trace()
{
    collect();
    return QString::fromUtf8(m_err);
}
