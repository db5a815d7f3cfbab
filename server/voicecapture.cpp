/*
 * Finds the image and voice parts of a stored ".zia" through AudioImageContainer's header layout,
 * checks each part's first bytes against the PNG, JPEG or WAV signature, and streams one part as
 * an HTTP body by seeking into the stored content, so nothing is copied out first. locate and
 * sniff serve both isPlayable and serve.
 */
#include "voicecapture.h"

#include "audio/audioimagecontainer.h"

#include <QIODevice>

#include <memory>

namespace {
const qint64 blockSize = 64 * 1024;

struct Located
{
    qint64 offset = 0;
    qint64 length = 0;
    const char *mime = nullptr;
};

// The type of a part by its first bytes; nullptr for anything a page should not embed.
const char *sniff(const QByteArray &start, VoiceCapture::Part part)
{
    if (part == VoiceCapture::Voice)
        return start.startsWith("RIFF") && start.mid(8, 4) == "WAVE" ? "audio/wav" : nullptr;
    if (start.startsWith("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (start.startsWith("\xff\xd8\xff"))
        return "image/jpeg";
    return nullptr;
}

Located locate(QIODevice &file, VoiceCapture::Part part)
{
    Located found;
    if (!file.seek(0))
        return found;
    const AudioImageContainer::Layout layout =
        AudioImageContainer::layout(file.read(AudioImageContainer::headerSize), file.size());
    if (!layout.valid)
        return found;
    const qint64 offset = part == VoiceCapture::Image ? layout.imageOffset : layout.audioOffset;
    const qint64 length = part == VoiceCapture::Image ? layout.imageLength : layout.audioLength;
    // Twelve bytes are the least sniff needs: the WAV check reads "RIFF" at the start and "WAVE"
    // at bytes 8 to 11.
    if (length < 12 || !file.seek(offset))
        return found;
    found.mime = sniff(file.read(12), part);
    found.offset = offset;
    found.length = length;
    return found;
}
} // namespace

bool VoiceCapture::isVoiceCaptureName(const QString &name)
{
    return name.endsWith(QLatin1String(".zia"), Qt::CaseInsensitive);
}

bool VoiceCapture::isPlayable(std::unique_ptr<QIODevice> content)
{
    // Seeking is required because locate jumps to the header and then to each part's offset.
    return content && !content->isSequential() && locate(*content, Image).mime &&
           locate(*content, Voice).mime;
}

bool VoiceCapture::serve(HttpResponse &response, std::unique_ptr<QIODevice> content, Part part)
{
    if (!content || content->isSequential())
        return false;
    // Shared so that the provider lambda, which captures it, is copyable and keeps the device open
    // while the body streams.
    std::shared_ptr<QIODevice> file(std::move(content));
    const Located found = locate(*file, part);
    if (!found.mime)
        return false;
    response.status = 200;
    response.setHeader("Content-Security-Policy", "default-src 'none'; sandbox");
    response.setHeader("Cache-Control", "private, max-age=86400");
    const qint64 start = found.offset;
    response.setContentProvider(
        found.length, found.mime,
        [file, start](qint64 offset, char *buffer, qint64 length) -> qint64 {
            // Each call seeks to the part's start plus the requested offset, reads at most
            // blockSize (64 KiB), and reports -1 when the seek fails or nothing was read.
            if (!file->seek(start + offset))
                return -1;
            const qint64 read = file->read(buffer, std::min<qint64>(length, blockSize));
            return read > 0 ? read : -1;
        });
    return true;
}
