#pragma once

#include <QAudioFormat>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

class QAudioInput;

// Records the default audio input into a WAV file (16-bit signed PCM), with pause and resume.
// The header is written first with an empty length and completed on stop().
class VoiceRecorder : public QObject
{
    Q_OBJECT

public:
    enum State { Idle, Recording, Paused };
    Q_ENUM(State)

    explicit VoiceRecorder(QObject *parent = nullptr);
    ~VoiceRecorder() override;

    // True when the system has a default audio input.
    static bool isAvailable();

    State state() const { return m_state; }
    // Milliseconds of sound recorded so far, or by the last recording (pauses not counted).
    qint64 elapsedMs() const;
    QString fileName() const { return m_file.fileName(); }

    // Starts recording into `path`; false (and traced) when no input or the file fails.
    bool start(const QString &path);
    void pause();
    void resume();
    // Ends the recording and completes the file; false when nothing usable was written.
    bool stop();

signals:
    void stateChanged(VoiceRecorder::State state);
    void elapsedChanged(qint64 ms);

private:
    void setState(State state);
    // Appends what the input has recorded since the last call.
    void store();

    QFile m_file;
    QAudioFormat m_format;
    QAudioInput *m_input = nullptr;
    QIODevice *m_source = nullptr; // owned by m_input
    QTimer m_poll;
    qint64 m_recordedBytes = 0;
    State m_state = Idle;
};
