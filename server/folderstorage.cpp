/*
 * Keeps upload contents as files named by id in one folder. store() moves a local file in by
 * rename, or by copy, fsync and rename across file systems, and sync() fsyncs the folder so that
 * the new names persist.
 */
#include "folderstorage.h"

#include <QDir>
#include <QFile>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Opens the path with the given flags only in order to fsync it; false when it cannot be opened or
// flushed.
bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}
} // namespace

FolderStorage::FolderStorage(const QString &dir) : m_dir(QDir(dir).absolutePath()) {}

bool FolderStorage::prepare(QString *error)
{
    if (!QDir().mkpath(m_dir)) {
        *error = QStringLiteral("cannot create ") + m_dir;
        return false;
    }
    QFile::setPermissions(m_dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool FolderStorage::store(const QString &localFile, const QString &id)
{
    const QString target = localPath(id);
    const QByteArray from = QFile::encodeName(localFile);
    const QByteArray to = QFile::encodeName(target);
    // rename fails across file systems, which sends the move on to the copy path below.
    if (std::rename(from.constData(), to.constData()) == 0)
        return true;
    // Another file system (a shared mount): copied beside its final name first, then renamed
    // there, so the name never shows a partial copy.
    const QString partial = QDir(m_dir).filePath(QStringLiteral(".partial-") + id);
    // A leftover partial file from an earlier failed attempt at the same id is cleared, since
    // QFile::copy will not overwrite an existing file.
    QFile::remove(partial);
    if (!QFile::copy(localFile, partial) || !syncPath(partial, O_RDONLY)) {
        QFile::remove(partial);
        return false;
    }
    if (std::rename(QFile::encodeName(partial).constData(), to.constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    // The local file is removed only after the final rename, so a failure at any step leaves the
    // caller's file in place.
    QFile::remove(localFile);
    return true;
}

bool FolderStorage::sync()
{
    // The names renamed into the folder: one flush of the folder covers them all.
    return syncPath(m_dir, O_RDONLY | O_DIRECTORY);
}

bool FolderStorage::remove(const QString &id)
{
    return QFile::remove(localPath(id));
}

std::unique_ptr<QIODevice> FolderStorage::open(const QString &id) const
{
    auto file = std::make_unique<QFile>(localPath(id));
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

QString FolderStorage::localPath(const QString &id) const
{
    return QDir(m_dir).filePath(id);
}
