/*
 * Packs files and whole folder trees into a new zip through QuaZip. pack() first sums every
 * entry's size so progress can be given in percent. packEntries() then walks the list, naming
 * folder contents relative to the folder's parent, and copyFile() streams each file in blocks into
 * the shared written count that report() turns into percent. Every loop checks the stop flag, and
 * any failure or stop ends with pack() deleting the archive.
 */
#include "upload/zippacker.h"

#include "common/tracecategories.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace {

const QDir::Filters kListed = QDir::AllEntries | QDir::NoDotAndDotDot;

// Everything below `folder`, files and sub-folders, hidden entries left out.
QStringList listBelow(const QString &folder)
{
    QStringList paths;
    QDirIterator it(folder, kListed, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    return paths;
}

// A file's own size, or for a folder the summed sizes of every entry listBelow() finds in it.
qint64 entrySize(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return info.size();
    qint64 size = 0;
    for (const QString &below : listBelow(path))
        size += QFileInfo(below).size();
    return size;
}

QString containingFolderName(const QString &path)
{
    // canonicalPath() is the absolute parent folder with links resolved, so /a/b/x.png yields b;
    // it is empty when the path does not exist.
    return QFileInfo(QFileInfo(path).canonicalPath()).fileName();
}

} // namespace

QString ZipPacker::archivePath(const QStringList &files, const QString &folder,
                               const QDateTime &now)
{
    const QString date = now.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" at ") +
                         now.toString(QStringLiteral("hh.mm.ss"));
    const QDir dir(folder);
    const QString first = files.value(0);
    // E.g. report.tar.gz alone gives report.tar, while /a/b/x.png followed by any other entry
    // gives b.
    const QString name =
        files.size() == 1 ? QFileInfo(first).completeBaseName() : containingFolderName(first);
    QString path = dir.filePath(name + QLatin1Char(' ') + date + QStringLiteral(".zip"));
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(containingFolderName(first) + QLatin1Char('_') + QString::number(n) +
                            QLatin1Char(' ') + date + QStringLiteral(".zip"));
    return path;
}

bool ZipPacker::pack(const QString &archive, const QStringList &files, const Progress &progress)
{
    m_error.clear();
    m_written = 0;
    // One timestamp is stamped on every entry of this archive.
    m_packingTime = QDateTime::currentDateTime();
    // Starting at 1 keeps report()'s divisor above zero when every entry is empty; two 1 MiB files
    // give 2097153.
    m_totalBytes = 1;
    for (const QString &path : files)
        m_totalBytes += entrySize(path);
    if (progress)
        progress(0);

    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdCreate)) {
        m_error = QStringLiteral("cannot create %1 (zip error %2)")
                      .arg(archive, QString::number(zip.getZipError()));
        qCDebug(lcUpload) << m_error;
        return false;
    }
    bool packed = packEntries(zip, files, progress);
    zip.close();
    // Closing writes the zip's central directory, so a failure there shows only now.
    if (packed && zip.getZipError() != 0) {
        m_error = QStringLiteral("cannot finish %1 (zip error %2)")
                      .arg(archive, QString::number(zip.getZipError()));
        packed = false;
    }
    // A stop that lands after the last check still discards the archive; stops leave m_error
    // empty, so nothing is logged for them.
    if (!packed || stopped()) {
        if (!m_error.isEmpty())
            qCDebug(lcUpload) << m_error;
        QFile::remove(archive);
        return false;
    }
    if (progress)
        progress(100);
    return true;
}

bool ZipPacker::packEntries(QuaZip &zip, const QStringList &files, const Progress &progress)
{
    for (const QString &path : files) {
        if (stopped())
            return false;
        const QFileInfo info(path);
        if (!info.isDir()) {
            if (!copyFile(zip, path, info.fileName(), progress))
                return false;
            continue;
        }
        // Entry names start with the packed folder's own name.
        const QString parent = QFileInfo(info.absolutePath()).absoluteFilePath();
        // Length to cut so names begin with the folder's own name: for /home/u/pics the parent
        // /home/u gives 8, turning /home/u/pics/a.png into pics/a.png; a parent of / already ends
        // in a slash and gives 1.
        const int cut = parent.endsWith(QLatin1Char('/')) ? parent.size() : parent.size() + 1;
        for (const QString &below : listBelow(info.absoluteFilePath())) {
            if (stopped())
                return false;
            const QString name = below.mid(cut);
            if (QFileInfo(below).isDir()) {
                QuaZipFile entry(&zip);
                // The packed folder itself gets no entry, but each sub-folder gets one whose name
                // ends in a slash, the zip form of a folder, so empty sub-folders survive.
                QuaZipNewInfo newInfo(name + QLatin1Char('/'));
                newInfo.dateTime = m_packingTime;
                if (!entry.open(QIODevice::WriteOnly, newInfo)) {
                    m_error = QStringLiteral("zip error %1 on %2")
                                  .arg(QString::number(entry.getZipError()), name);
                    return false;
                }
                entry.close();
            } else if (!copyFile(zip, below, name, progress)) {
                return false;
            }
        }
    }
    return true;
}

bool ZipPacker::copyFile(QuaZip &zip, const QString &source, const QString &entryName,
                         const Progress &progress)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        m_error = in.errorString() + QStringLiteral(": ") + source;
        return false;
    }
    QuaZipFile entry(&zip);
    QuaZipNewInfo info(entryName);
    info.dateTime = m_packingTime;
    if (!entry.open(QIODevice::WriteOnly, info)) {
        m_error = QStringLiteral("zip error %1 %2")
                      .arg(QString::number(entry.getZipError()), entry.errorString());
        return false;
    }
    // Left uninitialised because each read overwrites exactly the bytes that are then written.
    QByteArray block(int(kBlockBytes), Qt::Uninitialized);
    qint64 sinceReport = 0;
    for (;;) {
        if (stopped())
            return false;
        const qint64 read = in.read(block.data(), kBlockBytes);
        if (read < 0) {
            m_error = in.errorString() + QStringLiteral(": ") + source;
            return false;
        }
        if (read == 0)
            break;
        if (entry.write(block.constData(), read) != read) {
            m_error = QStringLiteral("zip error %1 %2")
                          .arg(QString::number(entry.getZipError()), entry.errorString());
            return false;
        }
        m_written += read;
        sinceReport += read;
        // With 256 KiB blocks this reports every fourth block; the remainder carries over within
        // one file but starts from zero at the next file.
        if (sinceReport >= kReportBytes) {
            sinceReport -= kReportBytes;
            report(progress);
        }
    }
    entry.close();
    // Closing finishes the entry's compressed stream, so its error is checked only afterwards.
    if (entry.getZipError() != 0) {
        m_error = QStringLiteral("zip error %1 closing %2")
                      .arg(QString::number(entry.getZipError()), entryName);
        return false;
    }
    return true;
}

void ZipPacker::report(const Progress &progress)
{
    // Truncated percent of all bytes: 1048576 written of 2097153 gives 49.
    if (progress)
        progress(qint64(double(m_written) / (double(m_totalBytes) / 100.0)));
}
