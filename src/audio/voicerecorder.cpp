/*
 * Records the default audio input into a WAV file. start writes a header with a zero length.
 * Samples are then pulled from the input's device on each readyRead and on a 100 ms timer. stop
 * drains what is left and rewrites the header with the final data size. The count of bytes written
 * also drives elapsedMs. State moves from Idle to Recording, between Recording and Paused, and
 * back to Idle, and stateChanged is emitted only on a real change.
 */
#include "audio/voicerecorder.h"

#include "audio/audiotrace.h"
#include "audio/wavheader.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>

namespace {

// Speech at CD rate, mono; a device that cannot do it offers its nearest 16-bit format.
QAudioFormat preferredFormat(const QAudioDeviceInfo &device)
{
    // 44,100 Hz mono 16-bit is 88,200 bytes per second.
    QAudioFormat format = WavHeader::pcm16(44100, 1);
    if (device.isFormatSupported(format))
        return format;
    QAudioFormat nearest = device.nearestFormat(format);
    // Only signed little-endian 16-bit samples are accepted; anything else becomes an invalid
    // format, which start() reports as no usable input.
    if (nearest.sampleSize() != 16 || nearest.sampleType() != QAudioFormat::SignedInt ||
        nearest.byteOrder() != QAudioFormat::LittleEndian)
        return QAudioFormat();
    return nearest;
}

} // namespace

VoiceRecorder::VoiceRecorder(QObject *parent) : QObject(parent)
{
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, &VoiceRecorder::store);
    qRegisterMetaType<VoiceRecorder::State>();
}

VoiceRecorder::~VoiceRecorder()
{
    stop();
}

bool VoiceRecorder::isAvailable()
{
    return !QAudioDeviceInfo::defaultInputDevice().isNull();
}

// Example: at 44,100 Hz mono 16-bit, 441,000 bytes give 5,000,000 µs, returned as 5,000 ms.
qint64 VoiceRecorder::elapsedMs() const
{
    // Counted from the bytes written: the PulseAudio input does not report processedUSecs().
    return m_format.isValid() ? m_format.durationForBytes(m_recordedBytes) / 1000 : 0;
}

bool VoiceRecorder::start(const QString &path)
{
    // Any recording in progress is finished first, so its file is complete before the member file
    // is reused.
    stop();
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
    m_format = preferredFormat(device);
    if (device.isNull() || !m_format.isValid()) {
        qCWarning(lcAudio) << "No audio input that records 16-bit PCM";
        return false;
    }
    m_recordedBytes = 0;
    m_file.setFileName(path);
    // The placeholder header with length 0 reserves WavHeader::size bytes at the front, which
    // stop() later overwrites.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        m_file.write(WavHeader::write(m_format, 0)) != WavHeader::size) {
        qCWarning(lcAudio) << "Cannot write the recording" << path << m_file.errorString();
        m_file.close();
        return false;
    }
    // Parented to this object, but deleted explicitly by stop().
    m_input = new QAudioInput(device, m_format, this);
    // Read from the input rather than handing it the file: the PulseAudio input started in
    // that mode drops the first second or so.
    m_source = m_input->start();
    // The input does not always say when it has more; it is asked a few times a second too.
    if (m_source) {
        connect(m_source, &QIODevice::readyRead, this, &VoiceRecorder::store);
        m_poll.start();
    }
    if (!m_source || m_input->error() != QAudio::NoError) {
        qCWarning(lcAudio) << "The audio input does not start:" << m_input->error();
        // stop() tears down the input and closes the file, then the file, holding little more than
        // a header, is removed.
        stop();
        m_file.remove();
        return false;
    }
    qCDebug(lcAudio) << "recording" << path << m_format;
    setState(Recording);
    return true;
}

void VoiceRecorder::pause()
{
    // Pause and resume act only from the matching state, so repeated calls are ignored and an idle
    // recorder touches no input.
    if (m_state != Recording)
        return;
    m_input->suspend();
    setState(Paused);
}

void VoiceRecorder::resume()
{
    if (m_state != Paused)
        return;
    m_input->resume();
    setState(Recording);
}

bool VoiceRecorder::stop()
{
    // Returns false when nothing is recording, so a second call or one before start() has no
    // effect.
    if (!m_input)
        return false;
    m_poll.stop();
    // The last buffered samples are written before the input stops.
    store();
    m_input->stop();
    m_source = nullptr;
    delete m_input;
    m_input = nullptr;
    // The data length is the file size past the header; two seconds at 88,200 bytes per second
    // give 176,400.
    const qint64 samples = m_file.size() - WavHeader::size;
    bool written = samples >= 0 && m_file.seek(0) &&
                   m_file.write(WavHeader::write(m_format, quint32(samples))) == WavHeader::size;
    m_file.close();
    // close() flushes the file, so an error during that flush shows only after it.
    written = written && m_file.error() == QFileDevice::NoError;
    setState(Idle);
    return written;
}

void VoiceRecorder::store()
{
    if (!m_source || !m_file.isOpen())
        return;
    // Everything available is written at once; an empty read changes nothing and emits nothing.
    const QByteArray samples = m_source->readAll();
    if (samples.isEmpty())
        return;
    if (m_file.write(samples) != samples.size())
        qCWarning(lcAudio) << "Cannot write the recording" << m_file.errorString();
    else
        m_recordedBytes += samples.size();
    emit elapsedChanged(elapsedMs());
}

void VoiceRecorder::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}
