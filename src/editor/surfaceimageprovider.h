#pragma once

#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>

// Hands an editor window's picture to its scene's Image without encoding it: the scene asks for
// "image://surface/<serial>" and gets the current background as it is.
class SurfaceImageProvider : public QQuickImageProvider
{
public:
    SurfaceImageProvider();

    void setImage(const QImage &image);
    // A picture as "data:image/png;base64,…", for scenes that ask for it that way.
    static QString dataUrl(const QImage &image);
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    // The scene graph may ask from its render thread.
    QMutex m_mutex;
    QImage m_image;
};
