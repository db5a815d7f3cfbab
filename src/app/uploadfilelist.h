#pragma once

#include <QStringList>

// Sorts the names handed to an upload (command line, file manager, a second launch): the
// files that can be read, and the names of those that cannot. Empty names and the screenshot
// tool's own temporary files are dropped quietly.
struct UploadFileList
{
    QStringList readable;
    QStringList missing;

    // `tracePrefix` starts each trace line ("Core::uploadData: ").
    static UploadFileList sort(const QStringList &files, const QString &tracePrefix);
};
