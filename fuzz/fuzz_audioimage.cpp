// The ".zia" reader and the WAV header inside it: any bytes from a file must be read without
// reading past them, and whatever decodes must encode back to exactly the same bytes.

#include "audio/audioimagecontainer.h"
#include "audio/wavheader.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {
void checkWav(const QByteArray &bytes)
{
    const WavHeader header = WavHeader::read(bytes);
    if (!header.isValid())
        return;
    if (header.dataOffset < 12 || header.dataLength < 0 ||
        qint64(header.dataOffset) + header.dataLength > bytes.size() ||
        header.dataLength % header.format.bytesPerFrame() != 0)
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), int(size));
    const AudioImageContainer::Contents contents = AudioImageContainer::decode(raw);
    if (contents.valid) {
        if (AudioImageContainer::encode(contents.image, contents.audio) != raw)
            abort();
        checkWav(contents.audio);
    } else if (!contents.image.isEmpty() || !contents.audio.isEmpty()) {
        abort();
    }
    checkWav(raw);
    return 0;
}
