#pragma once

#include <QByteArray>

// The layout of a ".zia" file: a capture image and a spoken comment in one file.
//
//   offset  size  field
//   0       4     magic "ZIA\x1a"
//   4       2     version, little-endian (1)
//   6       2     reserved, 0
//   8       8     image length, little-endian
//   16      8     audio length, little-endian
//   24      ...   image bytes, then audio bytes; nothing follows them
//
// Every length is checked against the size of the data: anything that does not add up exactly
// (short, long, wrong magic or version) decodes as empty.
class AudioImageContainer
{
public:
    struct Contents
    {
        QByteArray image;
        QByteArray audio;
        bool valid = false;
    };

    // Where the parts of a file of `fileSize` bytes lie, from its first headerSize bytes.
    struct Layout
    {
        qint64 imageOffset = 0;
        qint64 imageLength = 0;
        qint64 audioOffset = 0;
        qint64 audioLength = 0;
        bool valid = false;
    };

    static constexpr int headerSize = 24;
    static constexpr quint16 version = 1;

    static QByteArray encode(const QByteArray &image, const QByteArray &audio);
    static Contents decode(const QByteArray &data);
    static Layout layout(const QByteArray &header, qint64 fileSize);
};
