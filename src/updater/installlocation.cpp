/*
 * Classifies an install from the canonical program folder: the folder must end in the libexec
 * subfolder and the part before it is the prefix. The kind is UserLocal only when that prefix lies
 * under a real home folder and both folders an update writes to are writable.
 */
#include "updater/installlocation.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString programSubfolder = QStringLiteral("/libexec/zelto");
}

InstallLocation InstallLocation::forProgramFolder(const QString &programFolder,
                                                  const QString &homeFolder)
{
    InstallLocation location;
    // Canonical paths resolve links, and a missing folder gives an empty path and so NotInstalled.
    // Example: /home/u/.local/libexec/zelto gives the prefix /home/u/.local.
    const QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty() || !folder.endsWith(programSubfolder))
        return location;
    location.m_prefix = folder.left(folder.size() - programSubfolder.size());
    const QString home = QFileInfo(homeFolder).canonicalFilePath();
    // The added '/' keeps a home of /home/u from matching /home/user2, and a home of "/" is
    // refused because every prefix would lie under it.
    const bool underHome = !home.isEmpty() && home != QLatin1String("/") &&
                           location.m_prefix.startsWith(home + QLatin1Char('/'));
    // Both folders an update writes to must be the user's to write.
    const bool writable = QFileInfo(location.m_prefix + QStringLiteral("/bin")).isWritable() &&
                          QFileInfo(folder).isWritable();
    location.m_kind = underHome && writable ? UserLocal : System;
    return location;
}
