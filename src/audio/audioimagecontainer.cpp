#include "audio/audioimagecontainer.h"

#include <QtEndian>

#include <cstring>

namespace {

const char kMagic[4] = {'Z', 'I', 'A', '\x1a'};

} // namespace

QByteArray AudioImageContainer::encode(const QByteArray &image, const QByteArray &audio)
{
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
    if (data.size() < headerSize)
        return contents;
    const uchar *header = reinterpret_cast<const uchar *>(data.constData());
    if (memcmp(header, kMagic, sizeof(kMagic)) != 0 ||
        qFromLittleEndian<quint16>(header + 4) != version ||
        qFromLittleEndian<quint16>(header + 6) != 0)
        return contents;
    const quint64 imageLength = qFromLittleEndian<quint64>(header + 8);
    const quint64 audioLength = qFromLittleEndian<quint64>(header + 16);
    // Compared by subtraction, so huge lengths cannot wrap around the sum.
    const quint64 body = quint64(data.size()) - headerSize;
    if (imageLength > body || audioLength != body - imageLength)
        return contents;
    contents.image = data.mid(headerSize, int(imageLength));
    contents.audio = data.mid(headerSize + int(imageLength));
    contents.valid = true;
    return contents;
}
