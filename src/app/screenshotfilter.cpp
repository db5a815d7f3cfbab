/*
 * Drops the screenshot tool's temporary files from path lists using substring tests on the path
 * alone, without looking at the file itself.
 */
#include "app/screenshotfilter.h"

#include "common/tracecategories.h"

bool isTemporaryScreenshot(const QString &path)
{
    const bool inTempFolder = path.contains(QLatin1String("/TemporaryItems/")) ||
                              path.contains(QLatin1String("/var/folders/"));
    // Both tests must hold. For example, a path under /var/folders/ that lacks "screencaptureui"
    // is kept.
    return inTempFolder && path.contains(QLatin1String("screencaptureui"));
}

QStringList filterTemporaryScreenshots(const QStringList &paths, const char *traceText)
{
    QStringList kept;
    kept.reserve(paths.size());
    for (const QString &path : paths) {
        if (isTemporaryScreenshot(path))
            qCDebug(lcApp) << traceText << path;
        else
            kept << path;
    }
    return kept;
}
