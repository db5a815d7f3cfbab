#pragma once

#include <QImage>
#include <QPixmap>
#include <QQuickPaintedItem>
#include <QString>

// The loupe beside the pointer while a region is selected: the 20 x 20 pixels around the
// pointer enlarged without smoothing, a thin crosshair and the colour under the pointer.
class MagnifierItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QPixmap background READ background WRITE setBackground NOTIFY backgroundChanged)
    Q_PROPERTY(int gx READ gx WRITE setGx NOTIFY gxChanged)
    Q_PROPERTY(int gy READ gy WRITE setGy NOTIFY gyChanged)
    Q_PROPERTY(QString currentColor READ currentColor NOTIFY currentColorChange)

public:
    explicit MagnifierItem(QQuickItem *parent = nullptr);

    QPixmap background() const { return m_background; }
    // Stored in logical pixels, reduced by the image's own device pixel ratio, so that gx and
    // gy address it directly whatever display it came from.
    void setBackground(const QPixmap &background);
    int gx() const { return m_gx; }
    void setGx(int gx);
    int gy() const { return m_gy; }
    void setGy(int gy);
    // "#" and six lower-case hexadecimal digits; empty until the first read-out.
    QString currentColor() const { return m_currentColor; }

    // The scenes call this whenever the pointer moves; the item does not follow gx and gy on
    // its own. The colour is read just before the next frame, once both have settled.
    Q_INVOKABLE void update();

    void paint(QPainter *painter) override;

signals:
    void backgroundChanged(QPixmap);
    void gxChanged(int);
    void gyChanged(int);
    void currentColorChange(QString color);

protected:
    void updatePolish() override;

private:
    QString colorAt(int x, int y) const;

    QPixmap m_background;
    QImage m_pixels; // shares the background's data on raster platforms
    int m_gx = 0;
    int m_gy = 0;
    QImage m_overlay;
    QString m_currentColor;
    QImage m_mask; // the loupe's shape, rebuilt only when the size changes
};
