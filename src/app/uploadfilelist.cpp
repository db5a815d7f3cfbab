/*
 * Splits the paths handed to an upload into readable files and missing ones, tracing each decision
 * under the caller's prefix.
 */
#include "app/uploadfilelist.h"

#include "app/screenshotfilter.h"
#include "common/tracecategories.h"

#include <QFileInfo>

UploadFileList UploadFileList::sort(const QStringList &files, const QString &tracePrefix)
{
    UploadFileList list;
    for (const QString &path : files) {
        if (path.isEmpty()) {
            qCDebug(lcApp).noquote() << tracePrefix + QStringLiteral("Skipping empty file path");
        } else if (isTemporaryScreenshot(path)) {
            qCDebug(lcApp).noquote()
                << tracePrefix + QStringLiteral("Filtering out macOS temporary screenshot:")
                << path;
        } else if (QFileInfo(path).exists() && QFileInfo(path).isReadable()) {
            list.readable << path;
        } else {
            qCDebug(lcApp).noquote()
                << tracePrefix + QStringLiteral("File does not exist or not readable:") << path;
            // A missing path that names "screencaptureui" is traced but not reported as missing,
            // even outside the folders isTemporaryScreenshot checks.
            if (!path.contains(QLatin1String("screencaptureui")))
                list.missing << path;
        }
    }
    // An empty readable list is only traced; the caller decides what follows.
    if (list.readable.isEmpty())
        qCDebug(lcApp).noquote() << tracePrefix +
                                        QStringLiteral("No valid files to upload after filtering");
    return list;
}
