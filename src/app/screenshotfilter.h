#pragma once

#include <QStringList>

// Keeps the screenshot tool's own temporary files out of upload lists: a path is dropped
// when it lies in a temporary-items or per-user temp folder and names "screencaptureui".
bool isTemporaryScreenshot(const QString &path);

// Returns the paths that pass, tracing each dropped one after `traceText`.
QStringList filterTemporaryScreenshots(const QStringList &paths, const char *traceText);
