#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private PulseAudio daemon for one test executable: a null sink as the default output and a
// sine source of a known frequency as the default input, on a socket in a temporary folder.
// start() points this process's PULSE_SERVER at it, so Qt Multimedia and parec use it and
// nothing reaches a real sound server.
class PulseDaemon
{
public:
    static constexpr int sineHz = 700;
    static constexpr int sinkRate = 48000;

    ~PulseDaemon();

    // False (with the daemon's output in error()) when it did not come up within 10 s.
    bool start();
    QString error() const { return m_error; }
    QString server() const;
    // The null sink's monitor, where parec hears what was played.
    static QString monitorSource() { return QStringLiteral("zelto_null.monitor"); }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_error;
};
