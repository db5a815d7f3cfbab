#include "editor/items/bluritem.h"

#include "editor/zpainterarea.h"

#include <QPainter>
#include <QRegion>
#include <QtConcurrent>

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
    connect(&m_worker, &QFutureWatcher<QImage>::finished, this, &BlurItem::blurringFinished);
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

BlurItem::Source BlurItem::currentSource() const
{
    Source source;
    source.rect = m_rect.normalized().toRect();
    source.radius = m_radius;
    ZPainterArea *area = paintScene();
    if (!area)
        return source;
    QDataStream key(&source.below, QIODevice::WriteOnly);
    key << area->background().cacheKey();
    const QList<QQuickItem *> children = area->childItems();
    for (QQuickItem *child : children) {
        auto *blur = qobject_cast<BlurItem *>(child);
        if (!blur || blur == this || blur->z() >= z() || !blur->isVisible())
            continue;
        const QRect box(int(child->x()), int(child->y()), int(child->width()),
                        int(child->height()));
        if (box.intersects(source.rect))
            key << box << blur->m_radius;
    }
    return source;
}

QImage BlurItem::blurredNow(const QRect &rect) const
{
    // What lies below: the background only, since blurs sit under every other annotation.
    QImage below = paintScene()->renderRect(rect, z(), false, true);
    blurImage(below, m_radius);
    return below;
}

void BlurItem::paint(QPainter *painter)
{
    ZPainterArea *area = paintScene();
    if (!area)
        return;
    const Source wanted = currentSource();
    const QPointF inside(kBoxGrowth + 1, kBoxGrowth + 1);
    if (m_hasBlurred && m_blurredSource == wanted) {
        painter->drawImage(inside, m_blurred);
    } else if (area->isRendering()) {
        // A picture being made for output gets the exact blur at once.
        m_blurred = blurredNow(wanted.rect);
        m_blurredSource = wanted;
        m_hasBlurred = true;
        painter->drawImage(inside, m_blurred);
    } else {
        paintStale(painter, wanted);
        startBlurring(wanted);
    }
    AbstractGraphItem::paint(painter);
}

// While the exact blur is being made, the last one stays where its pixels came from and only
// the uncovered strips are blurred on their own, which keeps each frame small.
void BlurItem::paintStale(QPainter *painter, const Source &wanted)
{
    const QPoint origin = wanted.rect.topLeft() - QPoint(kBoxGrowth + 1, kBoxGrowth + 1);
    painter->save();
    painter->setClipRect(QRect(wanted.rect.topLeft() - origin, wanted.rect.size()));
    QRegion uncovered(wanted.rect);
    if (m_hasBlurred && m_blurredSource.radius == wanted.radius) {
        painter->drawImage(m_blurredSource.rect.topLeft() - origin, m_blurred);
        uncovered -= m_blurredSource.rect;
    }
    for (const QRect &strip : uncovered)
        painter->drawImage(strip.topLeft() - origin, blurredNow(strip));
    painter->restore();
}

void BlurItem::startBlurring(const Source &wanted)
{
    if (m_worker.isRunning())
        return; // blurringFinished() asks again for whatever is wanted then
    m_workerSource = wanted;
    QImage below = paintScene()->renderRect(wanted.rect, z(), false, true);
    const int radius = wanted.radius;
    m_worker.setFuture(QtConcurrent::run([below, radius]() mutable {
        blurImage(below, radius);
        return below;
    }));
}

void BlurItem::blurringFinished()
{
    m_blurred = m_worker.result();
    m_blurredSource = m_workerSource;
    m_hasBlurred = true;
    // A newer shape or strength paints stale again, which starts the next blur.
    update();
}
