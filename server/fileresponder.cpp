/*
 * Sets up a 200 reply for a stored file: its headers come from the name, and its body is either
 * empty or pulled through a content provider that seeks and reads the shared device in bounded
 * blocks.
 */
#include "fileresponder.h"

#include "contentdisposition.h"
#include "contenttypes.h"

#include <QFile>

#include <memory>

namespace {
const qint64 blockSize = 64 * 1024;
}

bool FileResponder::serve(HttpResponse &response, const QString &path, const QString &name)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    return serve(response, std::move(file), name);
}

bool FileResponder::serve(HttpResponse &response, std::unique_ptr<QIODevice> content,
                          const QString &name)
{
    if (!content)
        return false;
    // Shared so that the provider lambda keeps the device alive for as long as the response
    // streams from it.
    std::shared_ptr<QIODevice> file = std::move(content);
    const ContentTypes::Type type = ContentTypes::forName(name);
    response.status = 200;
    response.setHeader("Content-Disposition",
                       ContentDisposition::forDownload(name, type.inlineView));
    response.setHeader("Content-Security-Policy", "default-src 'none'; sandbox");
    // Stored files never change, so browsers may keep them for a while.
    response.setHeader("Cache-Control", "private, max-age=86400");
    const qint64 size = file->size();
    if (size == 0) {
        response.setContent(std::string(), type.mime.c_str());
        return true;
    }
    response.setContentProvider(
        size, type.mime, [file](qint64 offset, char *buffer, qint64 length) -> qint64 {
            if (!file->seek(offset))
                return -1;
            // Reads at most 64 KiB per call and returns the bytes read; a read of zero bytes at
            // end of file, or a failed read, returns -1.
            const qint64 read = file->read(buffer, std::min<qint64>(length, blockSize));
            return read > 0 ? read : -1;
        });
    return true;
}
