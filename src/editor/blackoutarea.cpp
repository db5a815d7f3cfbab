/*
 * Paints a translucent dark veil over the capture selection, with rectangular holes where visible
 * blackout items lie. The veil places itself on the selection and finds the items among the
 * painter area's children. Its alpha comes from a line width: first the one in settings, then the
 * width each connected blackout item reports through lineWidthChanged. Painting turns the item
 * rectangles into the veil's own coordinates and removes them from a region the size of the veil.
 */
#include "editor/blackoutarea.h"

#include "editor/items/blackoutitem.h"
#include "editor/zpainterarea.h"
#include "editor/zregion.h"
#include "settings/setting.h"

#include <QPainter>
#include <QtMath>

BlackoutArea::BlackoutArea(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemHasContents, true);
    setLineWidth(Setting::instance()->getValue(QStringLiteral("widthBlackoutLine")).toInt());
}

void BlackoutArea::setPaintArea(ZPainterArea *area)
{
    if (m_paintArea == area)
        return;
    m_paintArea = area;
    emit paintAreaChanged(area);
}

void BlackoutArea::setSelectRect(const QRectF &rect)
{
    if (qFuzzyCompare(rect.x(), m_selectRect.x()) && qFuzzyCompare(rect.y(), m_selectRect.y()) &&
        qFuzzyCompare(rect.width(), m_selectRect.width()) &&
        qFuzzyCompare(rect.height(), m_selectRect.height()))
        return;
    m_selectRect = rect;
    // The veil covers exactly the capture selection.
    setX(rect.x());
    setY(rect.y());
    setWidth(rect.width());
    setHeight(rect.height());
    update();
    emit selectRectChanged(rect);
}

void BlackoutArea::setLineWidth(int width)
{
    // Alpha rises 7.5 per width step from 30 at width 2. For example, width 6 gives (6-2)*7.5+30 =
    // 60, and width 14 gives 120.
    m_veilColor = QColor(0, 0, 0, int((width - 2) * 7.5 + 30));
    update();
}

void BlackoutArea::createNewBlackoutItem(BlackoutItem *item)
{
    // UniqueConnection stops a second call for the same item from connecting it twice.
    connect(item, &AbstractGraphItem::lineWidthChanged, this, &BlackoutArea::setLineWidth,
            Qt::UniqueConnection);
    update();
}

void BlackoutArea::paint(QPainter *painter)
{
    if (!m_paintArea)
        return;
    QList<QRectF> holes;
    const QList<QQuickItem *> children = m_paintArea->childItems();
    for (QQuickItem *child : children) {
        auto *item = qobject_cast<BlackoutItem *>(child);
        if (!item || !item->isVisible())
            continue;
        const QRectF r = item->rect().normalized();
        // Subtracting the veil's own x and y moves each item rectangle into the veil's local
        // frame, which is the frame painting uses.
        if (r.width() > 0 && r.height() > 0)
            holes.append(
                QRectF(int(r.x() - x()), int(r.y() - y()), int(r.width()), int(r.height())));
    }
    // Without a hole the capture is not darkened at all.
    if (holes.isEmpty())
        return;
    ZRegion region(QRectF(0, 0, int(width()), int(height())));
    for (const QRectF &hole : qAsConst(holes)) {
        const int x1 = qRound(hole.x());
        const int y1 = qRound(hole.y());
        const int x2 = qRound(hole.x() + hole.width());
        const int y2 = qRound(hole.y() + hole.height());
        // XOR, not subtraction: where two holes overlap, the overlap is toggled back and veiled
        // again.
        region = region.xored(QRectF(x1, y1, x2 - x1, y2 - y1));
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_veilColor);
    const QList<QRectF> rects = region.rects();
    for (const QRectF &rect : rects)
        painter->drawRect(rect);
}
