/*
 * Builds and checks the byte layout of a ".zia" file. encode writes the 24-byte header and appends
 * the image, then the audio. decode runs layout over the whole buffer and copies the two parts out
 * only when every header field and length fits the buffer size exactly. layout takes the header
 * bytes and the file size separately, so it also works on the first bytes of a file whose size is
 * known.
 */
#include "audio/audioimagecontainer.h"

#include <QtEndian>

#include <cstring>

namespace {

const char kMagic[4] = {'Z', 'I', 'A', '\x1a'};

} // namespace

QByteArray AudioImageContainer::encode(const QByteArray &image, const QByteArray &audio)
{
    // Zero-initialized so the reserved field at bytes 6 and 7 stays 0, which layout requires.
    uchar header[headerSize] = {};
    memcpy(header, kMagic, sizeof(kMagic));
    qToLittleEndian<quint16>(version, header + 4);
    qToLittleEndian<quint64>(quint64(image.size()), header + 8);
    qToLittleEndian<quint64>(quint64(audio.size()), header + 16);
    QByteArray data(reinterpret_cast<const char *>(header), headerSize);
    data.reserve(headerSize + image.size() + audio.size());
    data.append(image);
    data.append(audio);
    return data;
}

AudioImageContainer::Contents AudioImageContainer::decode(const QByteArray &data)
{
    Contents contents;
    // The buffer is both the header and the whole file, so its own size is the file size.
    const Layout parts = layout(data, data.size());
    if (!parts.valid)
        return contents;
    contents.image = data.mid(int(parts.imageOffset), int(parts.imageLength));
    contents.audio = data.mid(int(parts.audioOffset), int(parts.audioLength));
    contents.valid = true;
    return contents;
}

AudioImageContainer::Layout AudioImageContainer::layout(const QByteArray &header, qint64 fileSize)
{
    Layout parts;
    if (header.size() < headerSize || fileSize < headerSize)
        return parts;
    const uchar *bytes = reinterpret_cast<const uchar *>(header.constData());
    if (memcmp(bytes, kMagic, sizeof(kMagic)) != 0 ||
        qFromLittleEndian<quint16>(bytes + 4) != version ||
        qFromLittleEndian<quint16>(bytes + 6) != 0)
        return parts;
    const quint64 imageLength = qFromLittleEndian<quint64>(bytes + 8);
    const quint64 audioLength = qFromLittleEndian<quint64>(bytes + 16);
    // Compared by subtraction, so huge lengths cannot wrap around the sum.
    const quint64 body = quint64(fileSize) - headerSize;
    // Example: a 1,024-byte file has a 1,000-byte body, and an image length of 400 is accepted
    // only with an audio length of exactly 600.
    if (imageLength > body || audioLength != body - imageLength)
        return parts;
    parts.imageOffset = headerSize;
    parts.imageLength = qint64(imageLength);
    parts.audioOffset = headerSize + qint64(imageLength);
    parts.audioLength = qint64(audioLength);
    parts.valid = true;
    return parts;
}
