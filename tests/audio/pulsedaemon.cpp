/*
 * Starts the private PulseAudio daemon declared in the header and waits until it answers. start()
 * writes a client config, sets PULSE_CLIENTCONFIG and PULSE_SERVER for this process, launches
 * pulseaudio on the socket that server() names, and then polls pactl until the null sink is
 * listed. The destructor stops the daemon through stopProcess.
 */
#include "pulsedaemon.h"

#include "support/stopprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

PulseDaemon::~PulseDaemon()
{
    stopProcess(m_daemon);
}

QString PulseDaemon::server() const
{
    return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("native"));
}

bool PulseDaemon::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // Clients never start a daemon of their own when ours is not there yet.
    const QString clientConfig = m_dir.filePath(QStringLiteral("client.conf"));
    QFile config(clientConfig);
    // A failed open or write returns false without setting m_error, so error() stays empty in that
    // case.
    if (!config.open(QIODevice::WriteOnly) || config.write("autospawn = no\n") < 0)
        return false;
    config.close();
    // Both variables are set before any child starts, so pactl in the polling loop below inherits
    // them and reaches this daemon.
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(clientConfig));
    qputenv("PULSE_SERVER", server().toUtf8());

    // -n: none of the machine's default modules; root is allowed a per-user daemon with a
    // warning, which is what the tests run as on CI.
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--system=false"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=false"),
         QStringLiteral("--disable-shm=true"), QStringLiteral("--log-target=stderr"),
         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket,
         QStringLiteral("--load=module-null-sink sink_name=zelto_null rate=%1").arg(sinkRate),
         QStringLiteral("--load=module-sine-source source_name=zelto_sine rate=%1 frequency=%2")
             .arg(sinkRate)
             .arg(sineHz)});
    if (!m_daemon.waitForStarted(5000)) {
        m_error = QStringLiteral("pulseaudio does not start: ") + m_daemon.errorString();
        return false;
    }
    // Polls for up to 10 s. Each round waits at most 5 s for pactl, so the loop can run somewhat
    // past the deadline. pactl info names the default sink, so finding zelto_null in its output
    // means the null-sink module is loaded.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QProcess info;
        info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
        if (info.waitForFinished(5000) && info.exitCode() == 0 &&
            info.readAllStandardOutput().contains("zelto_null"))
            return true;
        // A daemon that has exited ends the wait at once instead of polling until the deadline.
        if (m_daemon.state() == QProcess::NotRunning)
            break;
        QThread::msleep(100);
    }
    // MergedChannels put the daemon's stderr log into this one stream, so the error holds what it
    // printed before it failed.
    m_error = QString::fromLocal8Bit(m_daemon.readAll());
    stopProcess(m_daemon);
    return false;
}
