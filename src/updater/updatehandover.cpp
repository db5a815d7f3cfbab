/*
 * Decides at start-up what becomes of a package the updater left in the update folder. start()
 * goes on only when update.zip is present. A package for an install that is not user-local, or one
 * whose owner-only folder or signature check fails, is removed with the whole folder. Otherwise
 * the helper program is copied into that folder and launched detached with the package, prefix,
 * current version and the process id to wait for.
 */
#include "updater/updatehandover.h"

#include "common/apppaths.h"
#include "common/tracecategories.h"
#include "updater/signatureverifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {
// Must match the name Updater::packagePath() gives the kept package.
const QString packageName = QStringLiteral("update.zip");
const QString updaterName = QStringLiteral("zelto-updater");
} // namespace

UpdateHandOver::UpdateHandOver(const QString &updateFolder, const InstallLocation &location,
                               const QString &currentVersion)
    : m_updateFolder(QDir::cleanPath(updateFolder)), m_location(location),
      m_currentVersion(currentVersion)
{
}

bool UpdateHandOver::isPending() const
{
    // Only a regular file counts; a missing path or a folder of that name means nothing waits.
    return QFileInfo(m_updateFolder + QLatin1Char('/') + packageName).isFile();
}

void UpdateHandOver::discard()
{
    // Removes the package, its signature and any earlier helper copy together, so a refused
    // package is not tried again at the next start.
    QDir(m_updateFolder).removeRecursively();
}

bool UpdateHandOver::start(const QString &updaterProgram, qint64 waitForPid)
{
    if (!isPending())
        return false;
    const QString package = m_updateFolder + QLatin1Char('/') + packageName;
    // Checked before any signature work, so a package for such an install never starts the helper.
    if (!m_location.isUserLocal()) {
        qCDebug(lcUpdater) << "this install is not replaced by updates; package removed";
        discard();
        return false;
    }
    // The folder must still be the user's alone, and the package the one that was signed.
    if (!makeOwnerOnlyFolder(m_updateFolder) ||
        !SignatureVerifier().verifyFile(package, package + QStringLiteral(".sig"))) {
        qCWarning(lcUpdater) << "the waiting update fails its signature check; removed";
        discard();
        return false;
    }
    const QString copy = m_updateFolder + QLatin1Char('/') + updaterName;
    // QFile::copy() does not overwrite an existing file, so a copy left from an earlier start
    // would make the copy below fail.
    QFile::remove(copy);
    // A failed copy keeps the package, so the hand-over is tried again at the next start.
    if (!QFile::copy(updaterProgram, copy) ||
        !QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner)) {
        qCWarning(lcUpdater) << "cannot copy" << updaterProgram << "to" << copy;
        return false;
    }
    const QStringList arguments{QStringLiteral("--package"),  package,
                                QStringLiteral("--prefix"),   m_location.prefix(),
                                QStringLiteral("--current"),  m_currentVersion,
                                QStringLiteral("--wait-pid"), QString::number(waitForPid)};
    qCDebug(lcUpdater) << "handing over to" << copy << arguments;
    // Detached, with the home folder as working directory, so the helper keeps running after this
    // process ends; it waits for waitForPid before touching files.
    return QProcess::startDetached(copy, arguments, QDir::homePath());
}
