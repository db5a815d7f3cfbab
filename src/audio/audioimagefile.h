#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class AudioThreadPlay;

// A screenshot-with-voice file (".zia"): writes the capture image and the recording into one
// file, reads them back (a damaged file reads as empty), and plays the recording.
class AudioImageFile : public QObject
{
    Q_OBJECT

public:
    // Larger files are not read: a capture and a few minutes of speech are far smaller.
    static constexpr qint64 maxFileSize = 512 * 1024 * 1024;

    explicit AudioImageFile(QObject *parent = nullptr);
    explicit AudioImageFile(const QString &fileName, QObject *parent = nullptr);

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    // Creates or replaces the file; false when it could not be written whole.
    bool write(const QByteArray &image, const QByteArray &audio);
    // Reads both parts; false (and both empty) when the file is missing or damaged.
    bool readAll();
    QByteArray readImageData() const { return m_image; }
    QByteArray readAudioData() const { return m_audio; }

    bool isPlaying() const { return m_playing; }
    // Milliseconds of sound in the recording, 0 when it cannot be played.
    qint64 durationMs() const;
    void playAudio();
    void stopAudio();

signals:
    void stateChange();
    void positionChanged(qint64 ms);

public slots:
    void playChange(int status);

private:
    QString m_fileName;
    QByteArray m_image;
    QByteArray m_audio;
    AudioThreadPlay *m_player = nullptr;
    bool m_playing = false;
};
