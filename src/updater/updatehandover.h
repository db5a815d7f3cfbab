#pragma once

#include "updater/installlocation.h"

#include <QString>

// The start-up hand-over to a package the updater left waiting: for a user-local install its
// signature is checked again, zelto-updater is copied into the private (owner-only) update
// folder and started from there to replace the files once this process has ended. A package
// that fails the check, or that waits for an install the updater may not replace, is removed.
class UpdateHandOver
{
public:
    UpdateHandOver(const QString &updateFolder, const InstallLocation &location,
                   const QString &currentVersion);

    bool isPending() const;
    // True when zelto-updater was started: the caller ends the process now.
    bool start(const QString &updaterProgram, qint64 waitForPid);

private:
    void discard();

    QString m_updateFolder;
    InstallLocation m_location;
    QString m_currentVersion;
};
