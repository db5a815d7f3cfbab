/*
 * Plays a recording on a QThread. run() parses the WAV header and plays only the sample bytes
 * through a QAudioOutput inside the thread's own event loop. It returns when the output stops or
 * goes idle, or when stop() quits the loop. stop() both requests interruption and quits the loop,
 * which covers a call before playback starts as well as one during it. The destructor stops the
 * thread and waits for it to end.
 */
#include "audio/audiothreadplay.h"

#include "audio/audiotrace.h"
#include "audio/wavheader.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QBuffer>
#include <QEventLoop>

AudioThreadPlay::AudioThreadPlay(const QByteArray &audio, QObject *parent)
    : QThread(parent), m_audio(audio)
{
    // Registered with the meta-type system so StatusPlay values can travel through queued signals.
    qRegisterMetaType<AudioThreadPlay::StatusPlay>();
}

AudioThreadPlay::~AudioThreadPlay()
{
    stop();
    wait();
}

void AudioThreadPlay::play()
{
    // A thread that is still running ignores the call, so a second play does not restart from the
    // beginning.
    if (!isRunning())
        start(QThread::InheritPriority);
}

void AudioThreadPlay::stop()
{
    requestInterruption();
    quit();
}

void AudioThreadPlay::run()
{
    emit playChange(Playing);
    const WavHeader header = WavHeader::read(m_audio);
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (!header.isValid()) {
        qCWarning(lcAudio) << "The voice comment is not a PCM WAV recording, cannot play it.";
    } else if (device.isNull() || !device.isFormatSupported(header.format)) {
        qCWarning(lcAudio) << "Raw audio format not supported by backend, cannot play audio."
                           << header.format;
    } else if (!isInterruptionRequested()) {
        // Only the data chunk is handed to the output, so the header bytes are never played as
        // sound.
        QByteArray samples = m_audio.mid(header.dataOffset, header.dataLength);
        QBuffer buffer(&samples);
        buffer.open(QIODevice::ReadOnly);
        QAudioOutput output(device, header.format);
        output.setVolume(1.0);
        output.setNotifyInterval(100);
        // Both handlers use the output, created in this thread, as their context, so they run
        // inside this thread's exec() and are disconnected when the output goes out of scope.
        connect(&output, &QAudioOutput::notify, &output,
                [this, &output]() { emit positionChanged(output.processedUSecs() / 1000); });
        connect(&output, &QAudioOutput::stateChanged, &output, [this](QAudio::State state) {
            // IdleState means the buffer has been played out, and either state ends exec().
            if (state == QAudio::StoppedState || state == QAudio::IdleState)
                quit();
        });
        output.start(&buffer);
        // stop() before this point has already asked the loop to end; exec() returns at once.
        if (output.state() != QAudio::StoppedState)
            exec();
        // One last position after the loop, so listeners see where playback ended.
        emit positionChanged(output.processedUSecs() / 1000);
        output.stop();
    }
    emit playChange(Stopped);
}
