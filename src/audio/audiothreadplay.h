#pragma once

#include <QAudio>
#include <QByteArray>
#include <QThread>

// Plays a WAV recording on the default output in a thread of its own: the samples at the
// file's own rate, channels and sample type, never the header. playChange(1) when it starts,
// playChange(0) once it has ended (played out, stopped, or unplayable).
class AudioThreadPlay : public QThread
{
    Q_OBJECT

public:
    enum StatusPlay { Stopped = 0, Playing = 1 };
    Q_ENUM(StatusPlay)

    AudioThreadPlay(const QByteArray &audio, QObject *parent = nullptr);
    ~AudioThreadPlay() override;

    // Starts playing from the beginning unless it already plays.
    void play();
    // Ends the playback; playChange(0) follows from the thread.
    void stop();

signals:
    void playChange(int status);
    // Milliseconds played so far, a few times a second.
    void positionChanged(qint64 ms);

protected:
    void run() override;

private:
    const QByteArray m_audio;
};
