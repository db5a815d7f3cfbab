#pragma once

#include <QString>

class QIODevice;

// Unpacks a zip archive into `target` (created when missing). The whole archive is checked
// before anything is written: an entry whose name is absolute, climbs out with "..", or is a
// symbolic link refuses the archive, and nothing is unpacked. Of the stored permissions only
// the execute bits are kept (as rwxr-xr-x); every other file is rw-r--r--.
bool extract(const QString &archive, const QString &target);
bool extract(QIODevice *archive, const QString &target);

// True when `name` (an entry's name, '/'-separated) stays inside the folder it is unpacked to.
bool isSafeEntryName(const QString &name);
