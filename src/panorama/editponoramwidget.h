#pragma once

#include "editor/capturehost.h"

#include <QPixmap>

class SurfaceImageProvider;

// The panorama editing window: a free-floating editor for a finished picture (a shot across
// several displays, or an image file), in a dark frame with scroll bars and a zoom control,
// with the same tools, keys and outputs as the capture window. Outputs are rendered at the
// picture's own size (zoom 100 %), whatever the zoom shown.
class EditPonoramWidget : public CaptureHost
{
    Q_OBJECT
    Q_PROPERTY(int maxWidth READ maxWidth NOTIFY maxWidthChanged)
    Q_PROPERTY(int maxHeight READ maxHeight NOTIFY maxHeightChanged)
    Q_PROPERTY(int currentPixmapAcpectRatio READ currentPixmapAcpectRatio NOTIFY
                   currentPixmapAcpectRatioChanged)
    Q_PROPERTY(
        bool isTransparentSupport READ isTransparentSupport NOTIFY isTransparentSupportChanged)
    Q_PROPERTY(QString backgroundSource READ backgroundSource NOTIFY backgroundChange)

public:
    // `controller` is the scene's "core" (CaptureHost's scene contract).
    EditPonoramWidget(const QPixmap &pixmap, QObject *controller, QWindow *parent = nullptr);
    ~EditPonoramWidget() override;

    void setBackground(const QPixmap &pixmap);
    QPixmap background() const { return m_background; }
    void show();

    int maxWidth() const { return m_maxWidth; }
    int maxHeight() const { return m_maxHeight; }
    int currentPixmapAcpectRatio() const { return m_ratio; }
    bool isTransparentSupport() const { return false; }
    QString backgroundSource() const;

    ZPainterArea *paintArea() const override;
    QPixmap renderOutput() override;

    Q_INVOKABLE void move(int x, int y);
    Q_INVOKABLE QString requestBackground() const;

signals:
    void backgroundChange();
    void maxWidthChanged();
    void maxHeightChanged();
    void currentPixmapAcpectRatioChanged();
    void isTransparentSupportChanged(bool);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QPixmap m_background;
    int m_maxWidth = 0;
    int m_maxHeight = 0;
    int m_ratio = 1;
    quint64 m_serial = 0;
    SurfaceImageProvider *m_imageProvider;
};
