#include "editor/items/bluritem.h"

#include "editor/zpainterarea.h"

#include <QPainter>

#include <array>

namespace {

constexpr int kBoxGrowth = 5;

// One pass of the exponential blur along a run of `count` bytes, `step` bytes apart.
void blurRun(uchar *first, int count, int step, int alpha)
{
    if (count <= 0)
        return;
    int value = *first * 16;
    uchar *byte = first;
    for (int i = 1; i < count; ++i) {
        byte += step;
        value += ((*byte * 16 - value) * alpha) / 16;
        *byte = uchar(value >> 4);
    }
}

} // namespace

BlurItem::BlurItem(QQuickItem *paintScene) : RectItem(paintScene)
{
    m_name = QStringLiteral("Blur");
    // A blur keeps its place in the stack: raised, it would sample the annotations too.
    setUpToZ(false);
    connect(this, &AbstractGraphItem::lineWidthChanged, this, &BlurItem::radiusChange);
}

void BlurItem::radiusChange(int radius)
{
    m_radius = radius;
    update();
}

void BlurItem::setGeometry(const QRectF &r)
{
    placeBoxAround(r, kBoxGrowth);
}

int BlurItem::alphaForRadius(int radius)
{
    static constexpr std::array<int, 17> table = {14, 10, 8, 6, 5, 5, 4, 3, 3,
                                                  3,  3,  2, 2, 2, 2, 2, 2};
    if (radius < 1)
        return 16;
    if (radius > 17)
        return 1;
    return table[size_t(radius - 1)];
}

void BlurItem::blurImage(QImage &image, int radius)
{
    const int alpha = alphaForRadius(radius);
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    if (width == 0 || height == 0)
        return;
    const int line = image.bytesPerLine();
    uchar *bits = image.bits();
    // Columns down, rows right, columns up, rows left; every byte of a pixel on its own.
    for (int channel = 0; channel < 4; ++channel) {
        for (int x = 0; x < width; ++x)
            blurRun(bits + x * 4 + channel, height, line, alpha);
        for (int y = 0; y < height; ++y)
            blurRun(bits + y * line + channel, width, 4, alpha);
        for (int x = 0; x < width; ++x)
            blurRun(bits + (height - 1) * line + x * 4 + channel, height, -line, alpha);
        for (int y = 0; y < height; ++y)
            blurRun(bits + y * line + (width - 1) * 4 + channel, width, -4, alpha);
    }
}

void BlurItem::paint(QPainter *painter)
{
    ZPainterArea *area = paintScene();
    if (!area)
        return;
    // What lies below: the background only, since blurs sit under every other annotation.
    QImage below = area->renderRect(m_rect.normalized().toRect(), z(), false, true);
    blurImage(below, m_radius);
    painter->drawImage(QPointF(kBoxGrowth + 1, kBoxGrowth + 1), below);
    AbstractGraphItem::paint(painter);
}
