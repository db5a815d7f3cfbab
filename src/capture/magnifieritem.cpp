/*
 * Paints the loupe from m_pixels, a QImage copy of the background kept for pixel reads. paint()
 * cuts the kSpan by kSpan block around (m_gx, m_gy), enlarges it without smoothing and clips it to
 * the mask shape. It then adds the overlay picture, a crosshair with an open centre and the colour
 * label. The colour is read in updatePolish(), which polish() schedules before the next frame;
 * update() asks for both, so one call refreshes the label and the picture together.
 */
#include "capture/magnifieritem.h"

#include "common/tracecategories.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace {

const int kSpan = 20; // pixels shown across the loupe
const int kHalfSpan = kSpan / 2;

QImage shapeMask(const QSize &size)
{
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainterPath path;
    // Winding fill makes the overlapping square join the rounded rectangle; odd-even filling would
    // cut it out as a hole.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 5, 5);
    // The top-left corner stays square: the frame's pointer tip sits there.
    path.addRect(QRectF(0, 0, 10, 10));
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::black);
    return mask;
}

} // namespace

MagnifierItem::MagnifierItem(QQuickItem *parent)
    : QQuickPaintedItem(parent),
      m_overlay(QStringLiteral(":/component/image/component/magnifier_hotspot.png"))
{
    setFlag(ItemHasContents);
    // Polishing at once makes the first frame read a colour, so currentColor is set (black while
    // there is no image) before any pointer move.
    polish();
}

void MagnifierItem::setBackground(const QPixmap &background)
{
    const qreal ratio = background.devicePixelRatio();
    qCDebug(lcCapture) << Q_FUNC_INFO << background.isNull() << background.size() << ratio;
    if (!background.isNull() && ratio != 1) {
        // A 2880 x 1800 shot at ratio 2 becomes 1440 x 900, one pixel for each logical point; fast
        // scaling picks pixels rather than blending them, so every colour read out exists in the
        // shot.
        m_background =
            background.scaled(int(background.width() / ratio), int(background.height() / ratio),
                              Qt::IgnoreAspectRatio, Qt::FastTransformation);
        m_background.setDevicePixelRatio(1);
    } else {
        m_background = background;
    }
    m_pixels = m_background.toImage();
    update();
}

void MagnifierItem::setGx(int gx)
{
    // Setting gx or gy neither repaints nor reads the colour again; both wait for update().
    if (m_gx == gx)
        return;
    m_gx = gx;
    emit gxChanged(gx);
}

void MagnifierItem::setGy(int gy)
{
    if (m_gy == gy)
        return;
    m_gy = gy;
    emit gyChanged(gy);
}

void MagnifierItem::update()
{
    polish();
    QQuickPaintedItem::update();
}

QString MagnifierItem::colorAt(int x, int y) const
{
    // Beyond the image the loupe is transparent, which reads as black.
    if (!m_pixels.valid(x, y))
        return QColor(Qt::black).name();
    return QColor(m_pixels.pixel(x, y)).name();
}

void MagnifierItem::updatePolish()
{
    const QString color = colorAt(m_gx, m_gy);
    if (color == m_currentColor)
        return;
    m_currentColor = color;
    emit currentColorChange(color);
}

void MagnifierItem::paint(QPainter *painter)
{
    const int w = int(width());
    const int h = int(height());
    if (w <= 0 || h <= 0)
        return;
    if (m_mask.size() != QSize(w, h))
        m_mask = shapeMask(QSize(w, h));

    const QRect wanted(m_gx - kHalfSpan, m_gy - kHalfSpan, kSpan, kSpan);
    QImage zoom(kSpan, kSpan, QImage::Format_ARGB32_Premultiplied);
    zoom.fill(Qt::transparent);
    // Near an edge only part of the block exists: with gx 5 the block spans x -5 to 14, pixels 0
    // to 14 land from column 5 on, and the five columns to their left stay transparent.
    const QRect available = wanted & m_pixels.rect();
    if (!available.isEmpty()) {
        QPainter copy(&zoom);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(available.topLeft() - wanted.topLeft(), m_pixels, available);
    }
    // Fast scaling turns each source pixel into a solid block, 6 x 6 on a 120 x 120 item.
    zoom = zoom.scaled(w, h, Qt::KeepAspectRatio, Qt::FastTransformation);
    {
        QPainter shape(&zoom);
        // DestinationIn keeps the zoom only where the mask is opaque, clearing the rounded-off
        // corners.
        shape.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        shape.drawImage(0, 0, m_mask);
    }

    painter->drawImage(QRect(0, 0, w, h), zoom);
    painter->drawImage(0, 0, m_overlay);

    painter->setOpacity(0.3);
    painter->setPen(QPen());
    painter->setBrush(Qt::NoBrush);
    // Each arm stops short of the centre, so the pixel under the pointer stays uncovered.
    painter->drawRect(QRect(w / 2, 0, 1, h / 2 - 3));
    painter->drawRect(QRect(w / 2, h / 2 + 2, 1, h / 2 - 2));
    painter->drawRect(QRect(0, h / 2, w / 2 - 3, 1));
    painter->drawRect(QRect(w / 2 + 2, h / 2, w / 2 - 2, 1));

    painter->setOpacity(0.5);
    // Dark strip behind the colour text, which is drawn with its baseline two pixels above the
    // bottom.
    painter->fillRect(QRect(QPoint(0, h - 14), QPoint(w - 1, h - 1)), Qt::black);

    painter->setOpacity(1.0);
    painter->setPen(Qt::white);
    painter->drawText(QPoint(2, h - 2), m_currentColor);
}
