#pragma once

#include <QObject>
#include <QString>

class VoiceRecorder;

// The spoken comment of a capture: recording it from the default input into the audio folder
// (record, pause, resume, stop, with the elapsed time for the toolbar), packing it with the
// capture's image into a ".zia" file, and opening such a file in its player window.
class VoiceSession : public QObject
{
    Q_OBJECT
    // 0 idle, 1 recording, 2 paused (VoiceRecorder::State).
    Q_PROPERTY(int recordState READ recordState NOTIFY recordStateChanged)
    Q_PROPERTY(QString elapsed READ elapsed NOTIFY elapsedChanged)

public:
    explicit VoiceSession(QObject *parent = nullptr);

    // True when the system has a default audio input to record from.
    static bool isCanRecordAudio();

    int recordState() const;
    // The recorded time as "m:ss".
    QString elapsed() const;

    void recordAudio();
    void pauseRecordAudio();
    void uppauseRecordAudio();
    // Ends the recording; the file stays for packing.
    void stopRecordAudio();
    // A recording exists in the audio folder.
    bool isHaveAudioFile() const;
    // The newest recording in the audio folder, or "".
    QString getAudioFile() const;
    // Ends any recording and deletes every file in the audio folder.
    void clearAudioFile();

    // Packs the image file and the recording into a new ".zia" file in the temporary folder;
    // its path, or "" when there was nothing to pack or it could not be written.
    QString packRecording(const QString &imagePath);

    // Opens a ".zia" file in a player window of its own, deleted when closed.
    void openAudioImage(const QString &path);

signals:
    void recordStateChanged();
    void elapsedChanged();

private:
    VoiceRecorder *recorder();

    VoiceRecorder *m_recorder = nullptr;
};
