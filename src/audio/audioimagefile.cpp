/*
 * Reads and writes a screenshot-with-voice file through AudioImageContainer and plays its audio
 * part on a playback thread. That thread is created on the first play and kept for later ones.
 * write goes through QSaveFile, so a failed write leaves any earlier file in place. readAll clears
 * both parts first, so they stay empty after any failure. The thread reports back through
 * playChange, which sets isPlaying and is passed on as stateChange.
 */
#include "audio/audioimagefile.h"

#include "audio/audioimagecontainer.h"
#include "audio/audiothreadplay.h"
#include "audio/audiotrace.h"
#include "audio/wavheader.h"

#include <QFile>
#include <QSaveFile>

AudioImageFile::AudioImageFile(QObject *parent) : QObject(parent) {}

AudioImageFile::AudioImageFile(const QString &fileName, QObject *parent)
    : QObject(parent), m_fileName(fileName)
{
}

bool AudioImageFile::write(const QByteArray &image, const QByteArray &audio)
{
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcAudio) << "Cannot write" << m_fileName << file.errorString();
        return false;
    }
    const QByteArray data = AudioImageContainer::encode(image, audio);
    // A short write or a failed commit discards the temporary file, so the target is left as it
    // was.
    if (file.write(data) != data.size() || !file.commit()) {
        qCWarning(lcAudio) << "Cannot write" << m_fileName << file.errorString();
        return false;
    }
    return true;
}

bool AudioImageFile::readAll()
{
    m_image.clear();
    m_audio.clear();
    QFile file(m_fileName);
    // The size is checked before anything is read, so an oversized file is never loaded into
    // memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize) {
        qCWarning(lcAudio) << "Cannot read" << m_fileName << file.errorString();
        return false;
    }
    const AudioImageContainer::Contents contents = AudioImageContainer::decode(file.readAll());
    if (!contents.valid) {
        qCWarning(lcAudio) << "Not a screenshot-with-voice file, or damaged:" << m_fileName;
        return false;
    }
    m_image = contents.image;
    m_audio = contents.audio;
    qCDebug(lcAudio) << "void AudioImageFile::readAll()"
                     << "image size =" << m_image.size() << "audio size =" << m_audio.size();
    return true;
}

qint64 AudioImageFile::durationMs() const
{
    // Taken from the WAV header of the audio part, which is empty until readAll succeeds.
    return WavHeader::read(m_audio).durationMs();
}

void AudioImageFile::playAudio()
{
    if (!m_player) {
        // Created once and parented to this object; later calls reuse the same thread, and play()
        // ignores them while it still runs.
        m_player = new AudioThreadPlay(m_audio, this);
        connect(m_player, &AudioThreadPlay::playChange, this, &AudioImageFile::playChange);
        connect(m_player, &AudioThreadPlay::positionChanged, this,
                &AudioImageFile::positionChanged);
    }
    m_player->play();
}

void AudioImageFile::stopAudio()
{
    if (m_player)
        m_player->stop();
}

void AudioImageFile::playChange(int status)
{
    qCDebug(lcAudio) << "void AudioImageFile::playChange(int)" << status;
    // Only the two known statuses change isPlaying, but stateChange is emitted for any status.
    if (status == AudioThreadPlay::Stopped || status == AudioThreadPlay::Playing)
        m_playing = status != AudioThreadPlay::Stopped;
    emit stateChange();
}
