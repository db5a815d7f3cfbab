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
#include <QStandardPaths>

CaptureExporter::CaptureExporter(QClipboard *clipboard) : m_clipboard(clipboard) {}

CaptureExporter::ImageFormat CaptureExporter::imageFormat()
{
    switch (Setting::instance()->getValue(QStringLiteral("qualityImage")).toInt()) {
    case 0:
        return {"JPEG", QStringLiteral(".jpg"), 90};
    case 1:
        return {"JPEG", QStringLiteral(".jpg"), 100};
    default:
        return {"PNG", QStringLiteral(".png"), -1};
    }
}

QString CaptureExporter::captureTitle()
{
    if (!Setting::instance()->getValue(QStringLiteral("showActiveWindow")).toBool())
        return QString();
    QString title = QString::number(QDateTime::currentMSecsSinceEpoch());
    if (title.size() >= 256)
        title = title.left(115) + QStringLiteral("...") + title.right(115);
    return title;
}

QString CaptureExporter::saveDialogFolder(const QString &stored)
{
    QStringList candidates = {stored,
                              QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                              QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)};
    for (const QString &folder : qAsConst(candidates))
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

bool CaptureExporter::writeCapture(const QPixmap &image, const QString &path, bool ownerOnly) const
{
    const ImageFormat format = imageFormat();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.format);
    writer.setQuality(format.quality);
    if (!writer.write(image.toImage())) {
        qCWarning(lcCapture) << "cannot encode the capture:" << writer.errorString();
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) ||
        file.write(bytes) != bytes.size()) {
        qCWarning(lcCapture) << "cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

QString CaptureExporter::writeTemporaryCapture(const QPixmap &image) const
{
    const ImageFormat format = imageFormat();
    const QString fileName =
        appTmpPath + QString::number(QDateTime::currentMSecsSinceEpoch()) + format.extension;
    // A capture whose upload fails stays here: it is nobody else's to read.
    if (!makeOwnerOnlyFolder(appTmpPath))
        qCWarning(lcCapture) << "cannot make" << appTmpPath << "owner-only";
    if (!writeCapture(image, fileName, true))
        return QString();
    if (Setting::instance()->getValue(QStringLiteral("useSaveScreen")).toBool()) {
        const QString copy = saveFolderCopyPath(format.extension);
        if (!QFile::copy(fileName, copy))
            qCWarning(lcCapture) << "cannot copy the capture to" << copy;
    }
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
    for (int copy = 2; QFileInfo::exists(path); ++copy)
        path = stem + QStringLiteral(" (%1)").arg(copy) + extension;
    return path;
}

void CaptureExporter::keepSaveFolderCopy(const QPixmap &image) const
{
    if (Setting::instance()->getValue(QStringLiteral("useSaveScreen")).toBool())
        writeCapture(image, saveFolderCopyPath(imageFormat().extension));
}

void CaptureExporter::copyToClipboard(const QPixmap &image) const
{
    m_clipboard->clear();
    m_clipboard->setPixmap(image);
}
