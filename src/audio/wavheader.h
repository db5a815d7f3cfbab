#pragma once

#include <QAudioFormat>
#include <QByteArray>

// The RIFF/WAVE header of a recording: what format its samples are in and where they lie.
// Reading walks the chunks, takes the "fmt " chunk (PCM, 8-bit unsigned or 16-bit signed
// little-endian) and the "data" chunk, whose length is cut to the bytes really present (a
// recording that was not closed properly says 0 or 0xffffffff there).
class WavHeader
{
public:
    static constexpr int size = 44; // the header write() makes

    // The format of a readable file, or an invalid QAudioFormat.
    QAudioFormat format;
    // Where the samples start in the file and how many bytes of whole frames follow.
    int dataOffset = 0;
    int dataLength = 0;

    bool isValid() const { return format.isValid() && dataLength >= 0; }
    // Milliseconds of sound in the data chunk.
    qint64 durationMs() const;

    // Signed 16-bit little-endian PCM at `rate` with `channels`: what recordings are made in.
    static QAudioFormat pcm16(int rate, int channels);
    static WavHeader read(const QByteArray &file);
    // The 44-byte header of a PCM file with `dataLength` bytes of samples in `format`.
    static QByteArray write(const QAudioFormat &format, quint32 dataLength);
};
