/*
 * Encodes captures and puts them on disk or on the clipboard. The settings are read from
 * Setting::instance() at each call, so a changed setting applies to the next capture without any
 * cached state. imageFormat() maps "qualityImage" to an encoder, and formatForName() and
 * withImageExtension() reconcile that choice with a chosen file name. writeTemporaryCapture()
 * encodes once in memory, writes the owner-only file that an upload reads, and can add a copy
 * under a free name from saveFolderCopyPath(). clearTemporaryFolders() spares only names of the
 * kind writeTemporaryCapture() produces.
 */
#include "capture/captureexporter.h"

#include "common/apppaths.h"
#include "common/tracecategories.h"
#include "settings/setting.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>
#include <QStandardPaths>

CaptureExporter::CaptureExporter(QClipboard *clipboard) : m_clipboard(clipboard) {}

CaptureExporter::ImageFormat CaptureExporter::imageFormat()
{
    // 0 gives JPEG at 90 and 1 gives JPEG at 100; any other value gives PNG at the encoder's
    // default quality.
    switch (Setting::instance()->getValue(QStringLiteral("qualityImage")).toInt()) {
    case 0:
        return {"JPEG", QStringLiteral(".jpg"), 90};
    case 1:
        return {"JPEG", QStringLiteral(".jpg"), 100};
    default:
        return {"PNG", QStringLiteral(".png"), -1};
    }
}

CaptureExporter::ImageFormat CaptureExporter::formatForName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return {"PNG", QStringLiteral(".png"), -1};
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        // A JPEG asked for by name keeps the stored JPEG quality, or the usual 90.
        const ImageFormat stored = imageFormat();
        return {"JPEG", QStringLiteral(".jpg"),
                qstrcmp(stored.format, "JPEG") ? 90 : stored.quality};
    }
    // A name with no suffix, or with one such as .bmp, falls back to the stored format instead of
    // being refused.
    return imageFormat();
}

QString CaptureExporter::withImageExtension(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") ||
        suffix == QLatin1String("jpeg"))
        return path;
    // With PNG stored, "shot" becomes "shot.png" and "shot.bmp" becomes "shot.bmp.png", while
    // "shot.JPEG" is left as it is.
    return path + imageFormat().extension;
}

QString CaptureExporter::captureTitle()
{
    if (!Setting::instance()->getValue(QStringLiteral("showActiveWindow")).toBool())
        return QString();
    QString title = QString::number(QDateTime::currentMSecsSinceEpoch());
    // Longer titles keep their first and last 115 characters around "...", 233 characters in all.
    if (title.size() >= 256)
        title = title.left(115) + QStringLiteral("...") + title.right(115);
    return title;
}

QString CaptureExporter::saveDialogFolder(const QString &stored)
{
    QStringList candidates = {stored,
                              QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                              QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)};
    // An empty stored folder is skipped, and the first candidate that exists as a folder wins.
    for (const QString &folder : qAsConst(candidates))
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

void CaptureExporter::clearTemporaryFolders()
{
    // Uploaded captures are removed as soon as the service has them.
    static const QRegularExpression capture(QStringLiteral("^\\d+\\.(png|jpg)$"));
    for (const QString &folder : {appTmpPath, appAudioPath}) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            // Only appTmpPath keeps any files, and only names made of digits plus .png or .jpg,
            // the pattern of writeTemporaryCapture(); appAudioPath is emptied completely.
            // Subfolders are not listed, so they stay.
            if (folder == appTmpPath && capture.match(name).hasMatch())
                continue;
            QFile::remove(dir.filePath(name));
        }
    }
}

namespace {

QByteArray encoded(const QPixmap &image, const CaptureExporter::ImageFormat &format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The encoder writes into `bytes` through the buffer; an empty result is how callers learn
    // that encoding failed.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.format);
    writer.setQuality(format.quality);
    if (!writer.write(image.toImage())) {
        qCWarning(lcCapture) << "cannot encode the capture:" << writer.errorString();
        return QByteArray();
    }
    return bytes;
}

// An owner-only file (0600) is readable by nobody else from its first byte; otherwise the file
// gets the usual mode of the user's umask.
bool writeFile(const QByteArray &bytes, const QString &path, bool ownerOnly)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) ||
        file.write(bytes) != bytes.size()) {
        qCWarning(lcCapture) << "cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool CaptureExporter::writeCapture(const QPixmap &image, const QString &path) const
{
    return writeCapture(image, path, imageFormat());
}

bool CaptureExporter::writeCapture(const QPixmap &image, const QString &path,
                                   const ImageFormat &format) const
{
    const QByteArray bytes = encoded(image, format);
    return !bytes.isEmpty() && writeFile(bytes, path, false);
}

QString CaptureExporter::writeTemporaryCapture(const QPixmap &image) const
{
    const ImageFormat format = imageFormat();
    // The millisecond name matches the pattern that clearTemporaryFolders() keeps.
    const QString fileName =
        appTmpPath + QString::number(QDateTime::currentMSecsSinceEpoch()) + format.extension;
    // A capture whose upload fails stays here: it is nobody else's to read.
    if (!makeOwnerOnlyFolder(appTmpPath))
        qCWarning(lcCapture) << "cannot make" << appTmpPath << "owner-only";
    // Encoded once for both files; the copy in the user's own folder has the usual mode.
    const QByteArray bytes = encoded(image, format);
    // The file is still written owner-only when the folder could not be restricted; only a failure
    // here empties the result.
    if (bytes.isEmpty() || !writeFile(bytes, fileName, true))
        return QString();
    // The save-folder copy's result is not checked: the returned path depends only on the
    // temporary file.
    if (Setting::instance()->getValue(QStringLiteral("useSaveScreen")).toBool())
        writeFile(bytes, saveFolderCopyPath(format.extension), false);
    return fileName;
}

QString CaptureExporter::saveFolderCopyPath(const QString &extension) const
{
    const QString folder =
        Setting::instance()->getValue(QStringLiteral("saveScreenFolder")).toString();
    const QString stem =
        folder + QDir::separator() +
        QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh-mm-ss"));
    // Names are to the second: a second capture in the same second gets a counter.
    QString path = stem + extension;
    // The loop stops at the first free name, trying "stem.png", then "stem (2).png", "stem
    // (3).png" and so on.
    for (int copy = 2; QFileInfo::exists(path); ++copy)
        path = stem + QStringLiteral(" (%1)").arg(copy) + extension;
    return path;
}

void CaptureExporter::keepSaveFolderCopy(const QPixmap &image) const
{
    // The stored format both names and encodes the copy, so its extension and its content agree.
    if (Setting::instance()->getValue(QStringLiteral("useSaveScreen")).toBool())
        writeCapture(image, saveFolderCopyPath(imageFormat().extension));
}

void CaptureExporter::copyToClipboard(const QPixmap &image) const
{
    // m_clipboard is used unchecked, so the exporter must be built with a live clipboard.
    m_clipboard->clear();
    m_clipboard->setPixmap(image);
}
