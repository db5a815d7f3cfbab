#include "fileresponder.h"

#include "contentdisposition.h"
#include "contenttypes.h"

#include <QFile>

#include <memory>

namespace {
const qint64 blockSize = 64 * 1024;
}

bool FileResponder::serve(httplib::Response &response, const QString &path, const QString &name)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    const ContentTypes::Type type = ContentTypes::forName(name);
    response.status = 200;
    response.set_header("Content-Disposition",
                        ContentDisposition::forDownload(name, type.inlineView));
    response.set_header("Content-Security-Policy", "default-src 'none'; sandbox");
    // Stored files never change, so browsers may keep them for a while.
    response.set_header("Cache-Control", "private, max-age=86400");
    const qint64 size = file->size();
    if (size == 0) {
        response.set_content(std::string(), type.mime.c_str());
        return true;
    }
    response.set_content_provider(
        size_t(size), type.mime, [file](size_t offset, size_t length, httplib::DataSink &sink) {
            if (!file->seek(qint64(offset)))
                return false;
            const QByteArray block = file->read(std::min<qint64>(qint64(length), blockSize));
            return !block.isEmpty() && sink.write(block.constData(), size_t(block.size()));
        });
    return true;
}
