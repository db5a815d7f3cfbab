/*
 * Holds one picture behind a mutex. setImage replaces it, requestImage returns it, scaled smoothly
 * when the scene asks for another size, and dataUrl encodes any picture as an inline PNG.
 */
#include "editor/surfaceimageprovider.h"

#include <QBuffer>
#include <QMutexLocker>

SurfaceImageProvider::SurfaceImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

void SurfaceImageProvider::setImage(const QImage &image)
{
    QMutexLocker lock(&m_mutex);
    m_image = image;
}

QImage SurfaceImageProvider::requestImage(const QString &, QSize *size, const QSize &requestedSize)
{
    QMutexLocker lock(&m_mutex);
    if (size)
        *size = m_image.size();
    // The id is ignored: every request gets the current picture, whatever serial it names.
    if (requestedSize.isValid() && requestedSize != m_image.size())
        return m_image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_image;
}

QString SurfaceImageProvider::dataUrl(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}
