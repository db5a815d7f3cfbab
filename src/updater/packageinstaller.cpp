/*
 * Installs an update package in a fixed order. The signature is checked before anything is
 * unpacked, and the archive is then unpacked into a files folder beside the package. The VERSION
 * file inside must name a version newer than the current one, and only then does copyTree() put
 * each file in place under the prefix. Each failing step returns its own Result, which
 * resultName() turns into a message.
 */
#include "updater/packageinstaller.h"

#include "common/tracecategories.h"
#include "updater/extract.h"
#include "updater/signatureverifier.h"
#include "updater/versionnumber.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

PackageInstaller::PackageInstaller(const QString &package, const QString &prefix,
                                   const QString &currentVersion)
    : m_package(package), m_prefix(QDir::cleanPath(prefix)), m_currentVersion(currentVersion)
{
}

const char *PackageInstaller::resultName(Result result)
{
    switch (result) {
    case Installed:
        return "installed";
    case BadSignature:
        return "the signature is not valid";
    case BadArchive:
        return "the archive cannot be unpacked safely";
    case NotNewer:
        return "the package is not newer than the installed version";
    case CopyFailed:
        return "the files could not be replaced";
    }
    // Reached only for a value outside the enum.
    return "";
}

PackageInstaller::Result PackageInstaller::install()
{
    if (!SignatureVerifier().verifyFile(m_package, m_package + QStringLiteral(".sig")))
        return BadSignature;
    const QString files = QFileInfo(m_package).absolutePath() + QStringLiteral("/files");
    // Leftovers of an earlier attempt are removed so that only this package's files get copied.
    QDir(files).removeRecursively();
    if (!extract(m_package, files))
        return BadArchive;
    QFile versionFile(files + QStringLiteral("/VERSION"));
    // A missing or unreadable VERSION leaves m_packageVersion empty, and isNewer() decides on that
    // empty value.
    if (versionFile.open(QIODevice::ReadOnly))
        m_packageVersion = QString::fromUtf8(versionFile.readAll()).trimmed();
    versionFile.close();
    if (!VersionNumber::isNewer(m_packageVersion, m_currentVersion))
        return NotNewer;
    // VERSION is deleted before copying so it is not installed into the prefix.
    QFile::remove(versionFile.fileName());
    return copyTree(files) ? Installed : CopyFailed;
}

bool PackageInstaller::copyTree(const QString &from)
{
    const QDir source(from);
    // Lists files only, hidden ones included and links skipped; folders under the prefix come from
    // mkpath() as their files need them. A failure stops the copy with earlier files already
    // replaced.
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = m_prefix + QLatin1Char('/') + source.relativeFilePath(path);
        // The temporary file sits beside its target, on the same file system, which rename()
        // needs. Example: bin/zelto is copied to PREFIX/bin/zelto.zelto-new and then renamed to
        // PREFIX/bin/zelto.
        const QString fresh = target + QStringLiteral(".zelto-new");
        // QFile::copy() does not overwrite, so a stale temporary file is removed first.
        QFile::remove(fresh);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(path, fresh)) {
            qCWarning(lcUpdater) << "cannot write" << fresh;
            return false;
        }
        // rename() replaces the old file in one step, also while it runs.
        if (std::rename(QFile::encodeName(fresh).constData(),
                        QFile::encodeName(target).constData()) != 0) {
            qCWarning(lcUpdater) << "cannot replace" << target;
            QFile::remove(fresh);
            return false;
        }
    }
    return true;
}
