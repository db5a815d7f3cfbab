#pragma once

#include "editor/items/rectitem.h"

#include <QImage>

// A rectangle whose inside shows the captured background blurred. It sits just above the
// background and below every other annotation, so what it samples is the capture itself.
class BlurItem : public RectItem
{
    Q_OBJECT

public:
    explicit BlurItem(QQuickItem *paintScene = nullptr);

    void paint(QPainter *painter) override;
    void setGeometry(const QRectF &r) override;

    int radius() const { return m_radius; }

    // The smoothing step for a blur strength: 16 leaves the image as it is, 1 blurs most.
    static int alphaForRadius(int radius);
    // Four-pass integer exponential blur over every byte of every pixel, in place (the image
    // is converted to ARGB32 first).
    static void blurImage(QImage &image, int radius);

public slots:
    void radiusChange(int radius);

private:
    int m_radius = 15;
};
