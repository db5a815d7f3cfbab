/*
 * Unzips an archive in two passes over one open QuaZip. checkedEntries() first walks every entry
 * and refuses the whole archive at the first unreadable header, link, special file type or unsafe
 * name. Only then does unpack() create the target and write the listed entries in order. Folders
 * are made with mkpath(), and each file is streamed in 64 KiB blocks by unpackFile(). That
 * function fails on any read or CRC error and finally sets permissions from the stored execute
 * bits alone. The two extract() overloads differ only in where QuaZip reads the archive from.
 */
#include "updater/extract.h"

#include "common/tracecategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTextCodec>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace {

struct Entry
{
    QString name;
    bool isFolder = false;
    bool executable = false;
};

const QFileDevice::Permissions plainFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther;
const QFileDevice::Permissions executableFile =
    plainFile | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// Lists the entries, or nothing (with `ok` false) when one of them may not be unpacked.
QList<Entry> checkedEntries(QuaZip &zip, bool &ok)
{
    QList<Entry> entries;
    // ok starts false, so every early return below reports a refused archive.
    ok = false;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            qCWarning(lcUpdater) << "testRead(): getCurrentFileInfo():" << zip.getZipError();
            return {};
        }
        // Links (and devices or pipes) could point a later write anywhere.
        const quint32 type = (info.externalAttr >> 16) & 0170000;
        const bool special = type != 0 && type != 0100000 && type != 0040000;
        if (info.isSymbolicLink() || special || !isSafeEntryName(info.name)) {
            qCWarning(lcUpdater) << "refused archive entry" << info.name;
            return {};
        }
        Entry entry;
        entry.name = info.name;
        // A trailing slash marks a folder entry; unpack() only creates it and never writes data or
        // permissions for it.
        entry.isFolder = info.name.endsWith(QLatin1Char('/'));
        entry.executable = info.getPermissions() & (QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                                    QFileDevice::ExeGroup | QFileDevice::ExeOther);
        entries << entry;
    }
    // goToNextFile() returns false both at the end and on a read error, so the error code decides
    // which one ended the loop.
    if (zip.getZipError() != 0) {
        qCWarning(lcUpdater) << "testRead(): goToNextFile():" << zip.getZipError();
        return {};
    }
    ok = true;
    return entries;
}

bool unpackFile(QuaZip &zip, const Entry &entry, const QString &path)
{
    // Entries are found again by exact name, so the list must come from this same open archive.
    if (!zip.setCurrentFile(entry.name, QuaZip::csSensitive))
        return false;
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly)) {
        qCWarning(lcUpdater) << "testRead(): file.open():" << in.getZipError();
        return false;
    }
    // A name already unpacked as a folder (or a file twice) is not written through.
    if (QFileInfo(path).isDir())
        return false;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 count = in.read(buffer, sizeof buffer);
        // A negative count or a zip error stops the copy; a count of zero is the end of the
        // entry's data.
        if (count < 0 || in.getZipError() != UNZ_OK) {
            qCWarning(lcUpdater) << "testRead(): file.getFileName():" << in.getZipError();
            return false;
        }
        if (count == 0)
            break;
        if (out.write(buffer, count) != count)
            return false;
    }
    // Reading zero bytes without reaching atEnd() would mean the data stopped early, so the entry
    // counts as broken.
    if (!in.atEnd()) {
        qCWarning(lcUpdater) << "testRead(): read all but not EOF";
        return false;
    }
    in.close();
    if (in.getZipError() != UNZ_OK) {
        // A wrong CRC shows here.
        qCWarning(lcUpdater) << "testRead(): file.close():" << in.getZipError();
        return false;
    }
    // Permissions are set last, and their success is the file's result.
    return out.setPermissions(entry.executable ? executableFile : plainFile);
}

bool unpack(QuaZip &zip, const QString &target)
{
    qCDebug(lcUpdater) << "bool extract(const QString &, const QString &)" << target;
    // Entry names are decoded with this codec before the name checks and the paths below use them.
    zip.setFileNameCodec(QTextCodec::codecForName("IBM866"));
    if (!zip.open(QuaZip::mdUnzip)) {
        qCWarning(lcUpdater) << "testRead(): zip.open():" << zip.getZipError();
        return false;
    }
    bool ok = false;
    const QList<Entry> entries = checkedEntries(zip, ok);
    if (!ok)
        return false;
    // root is absolute and clean, so every entry is joined onto a fixed prefix; for example
    // "docs/./a.txt" becomes root + "/docs/a.txt".
    const QString root = QDir::cleanPath(QDir(target).absolutePath());
    if (!QDir().mkpath(root))
        return false;
    for (const Entry &entry : entries) {
        const QString path = root + QLatin1Char('/') + QDir::cleanPath(entry.name);
        if (entry.isFolder) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        // Parent folders are made for files whose folder entry is missing or comes later. A
        // failure stops here and leaves the entries written so far in place.
        if (!QDir().mkpath(QFileInfo(path).path()) || !unpackFile(zip, entry, path))
            return false;
    }
    return true;
}

} // namespace

// Example: "bin/zelto" passes, while "../x", "/etc/x", "a\\b" and "./" fail; the last fails
// because it cleans to ".".
bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    // Backslashes are folder separators to some unpackers; no entry of ours needs one.
    if (name.contains(QLatin1Char('\\')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        // Any ".." part is refused outright, even one that would clean away inside the name, such
        // as "a/../b".
        if (part == QLatin1String(".."))
            return false;
    }
    const QString clean = QDir::cleanPath(name);
    return !clean.isEmpty() && clean != QLatin1String(".") && !clean.startsWith(QLatin1Char('/'));
}

bool extract(const QString &archive, const QString &target)
{
    QuaZip zip(archive);
    return unpack(zip, target);
}

bool extract(QIODevice *archive, const QString &target)
{
    QuaZip zip(archive);
    return unpack(zip, target);
}
