/*
 * Reads and writes the RIFF/WAVE header of PCM recordings, working on raw little-endian bytes
 * through the u16, u32 and isTag helpers. read() checks the 12-byte RIFF/WAVE preamble, then steps
 * from chunk to chunk, each an 8-byte tag and length followed by its body. A "fmt " chunk is
 * checked by pcmFormat() and must come before the "data" chunk, whose offset and whole-frame
 * length end the walk. Any failure returns a header with an invalid format. write() emits the
 * fixed 44-byte layout, which read() accepts.
 */
#include "audio/wavheader.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatExtensible = 0xfffe;

// Callers must keep at + 2 within data (at + 4 for u32); read() and pcmFormat() check the sizes
// before every call.
quint16 u16(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(data.constData()) + at);
}

quint32 u32(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(data.constData()) + at);
}

bool isTag(const QByteArray &data, int at, const char *tag)
{
    return memcmp(data.constData() + at, tag, 4) == 0;
}

// The format of a "fmt " chunk body of `length` bytes at `at`, or an invalid one.
QAudioFormat pcmFormat(const QByteArray &data, int at, quint32 length)
{
    QAudioFormat format;
    // 16 bytes hold every field read below: tag, channels, rate, byte rate, block align and bits.
    if (length < 16)
        return format;
    const quint16 tag = u16(data, at);
    // WAVE_FORMAT_EXTENSIBLE carries the real format in the first two bytes of its sub-format
    // GUID, 22 bytes further on.
    if (tag == kFormatExtensible) {
        if (length < 40 || u16(data, at + 24) != kFormatPcm)
            return format;
    } else if (tag != kFormatPcm) {
        return format;
    }
    const quint16 channels = u16(data, at + 2);
    const quint32 rate = u32(data, at + 4);
    const quint16 bits = u16(data, at + 14);
    // The stored byte rate and block align are not read; QAudioFormat derives frame sizes from
    // channels and bits alone.
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000 || (bits != 8 && bits != 16))
        return format;
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setChannelCount(channels);
    format.setSampleRate(int(rate));
    format.setSampleSize(bits);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
    return format;
}

} // namespace

qint64 WavHeader::durationMs() const
{
    if (!isValid())
        return 0;
    // durationForBytes() gives microseconds: 176400 bytes of 16-bit stereo at 44100 Hz are 1000000
    // µs, so 1000 ms.
    return format.durationForBytes(dataLength) / 1000;
}

WavHeader WavHeader::read(const QByteArray &file)
{
    WavHeader header;
    if (file.size() < 12 || !isTag(file, 0, "RIFF") || !isTag(file, 8, "WAVE"))
        return header;
    QAudioFormat format;
    qint64 at = 12;
    // Positions are qint64, so a huge chunk length moves past the end and ends the loop instead of
    // wrapping around.
    while (at + 8 <= file.size()) {
        const quint32 length = u32(file, int(at) + 4);
        const qint64 body = at + 8;
        const qint64 available = file.size() - body;
        if (isTag(file, int(at), "fmt ")) {
            // A format body cut short by the end of the file makes the whole file unreadable.
            if (qint64(length) > available)
                return header;
            format = pcmFormat(file, int(body), length);
            if (!format.isValid())
                return header;
        } else if (isTag(file, int(at), "data")) {
            if (!format.isValid())
                return header; // samples before their format
            // A writer that never came back to fill in the length leaves 0 there.
            const qint64 present = length == 0 ? available : qMin<qint64>(length, available);
            header.format = format;
            header.dataOffset = int(body);
            // Only whole frames count: 1003 bytes of 16-bit stereo, at 4 bytes a frame, give 1000.
            header.dataLength = int(present - present % format.bytesPerFrame());
            return header;
        }
        // Chunks are padded to an even length.
        at = body + qint64(length) + (length & 1);
    }
    return header;
}

QAudioFormat WavHeader::pcm16(int rate, int channels)
{
    QAudioFormat format;
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    return format;
}

QByteArray WavHeader::write(const QAudioFormat &format, quint32 dataLength)
{
    uchar out[size] = {};
    memcpy(out, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the samples.
    qToLittleEndian<quint32>(36 + dataLength, out + 4);
    memcpy(out + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, out + 16);
    qToLittleEndian<quint16>(kFormatPcm, out + 20);
    qToLittleEndian<quint16>(quint16(format.channelCount()), out + 22);
    qToLittleEndian<quint32>(quint32(format.sampleRate()), out + 24);
    // Byte rate and block align: 44100 Hz 16-bit mono gives 88200 bytes a second and 2 bytes a
    // frame.
    qToLittleEndian<quint32>(quint32(format.sampleRate() * format.bytesPerFrame()), out + 28);
    qToLittleEndian<quint16>(quint16(format.bytesPerFrame()), out + 32);
    qToLittleEndian<quint16>(quint16(format.sampleSize()), out + 34);
    memcpy(out + 36, "data", 4);
    qToLittleEndian<quint32>(dataLength, out + 40);
    return QByteArray(reinterpret_cast<const char *>(out), size);
}
