#include "editor/items/bluritem.h"

#include "editor/zpainterarea.h"

#include <QPainter>

#include <array>
#include <vector>

namespace {

constexpr int kBoxGrowth = 5;

// One pass of the exponential blur down (or up) every byte column at once, row by row, so
// that memory is read in order; each column keeps its own running value.
void blurColumns(uchar *bits, int bytes, int height, int line, bool down, int alpha,
                 std::vector<int> &value)
{
    uchar *row = down ? bits : bits + qsizetype(height - 1) * line;
    const qsizetype step = down ? line : -line;
    for (int i = 0; i < bytes; ++i)
        value[size_t(i)] = row[i] * 16;
    for (int y = 1; y < height; ++y) {
        row += step;
        for (int i = 0; i < bytes; ++i) {
            int v = value[size_t(i)];
            v += ((row[i] * 16 - v) * alpha) / 16;
            value[size_t(i)] = v;
            row[i] = uchar(v >> 4);
        }
    }
}

// One pass along every row, right (or left), the four bytes of a pixel side by side.
void blurRows(uchar *bits, int width, int height, int line, bool right, int alpha)
{
    const int step = right ? 4 : -4;
    for (int y = 0; y < height; ++y) {
        uchar *pixel = bits + qsizetype(y) * line + (right ? 0 : (width - 1) * 4);
        int v[4] = {pixel[0] * 16, pixel[1] * 16, pixel[2] * 16, pixel[3] * 16};
        for (int x = 1; x < width; ++x) {
            pixel += step;
            for (int c = 0; c < 4; ++c) {
                v[c] += ((pixel[c] * 16 - v[c]) * alpha) / 16;
                pixel[c] = uchar(v[c] >> 4);
            }
        }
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
    // Columns down, rows right, columns up, rows left; every byte of a pixel on its own. The
    // four bytes never mix, so all four go through each pass together.
    std::vector<int> value(size_t(width) * 4);
    blurColumns(bits, width * 4, height, line, true, alpha, value);
    blurRows(bits, width, height, line, true, alpha);
    blurColumns(bits, width * 4, height, line, false, alpha, value);
    blurRows(bits, width, height, line, false, alpha);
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
