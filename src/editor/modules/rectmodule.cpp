/*
 * Drags out rectangles. The press creates the item and keeps the corner, each move resizes it from
 * that corner to the pointer, and the release stores it normalized. Derived shapes reuse this
 * through the named constructor and newItem.
 */
#include "editor/modules/rectmodule.h"

#include "editor/editortools.h"
#include "editor/items/rectitem.h"
#include "editor/zpainterarea.h"

RectModule::RectModule(QObject *parent) : RectModule(EditorTools::name(EditorTools::Rect), parent)
{
    m_outlinePreview = true;
}

RectModule::RectModule(const QString &name, QObject *parent) : GraphModule(name, parent) {}

RectItem *RectModule::newItem(ZPainterArea *area)
{
    return new RectItem(area);
}

// Example: a press at (10,10) and the pointer at (14,12) give a 5 by 3 rectangle; dragging up or
// left gives negative sizes, which endPaintItem passes to normalize() before storing.
QRectF RectModule::dragRect(QPoint point) const
{
    // The pixel under the pointer belongs to the shape.
    return QRectF(m_startPoint.x(), m_startPoint.y(), point.x() - m_startPoint.x() + 1,
                  point.y() - m_startPoint.y() + 1);
}

void RectModule::beginPaintItem(ZPainterArea *area, QPoint point)
{
    RectItem *item = newItem(area);
    m_item = item;
    createItem(item, area);
    m_startPoint = point;
    if (m_outlinePreview)
        item->beginOutlinePreview();
}

void RectModule::paintItem(ZPainterArea *, QPoint point)
{
    auto *item = qobject_cast<RectItem *>(m_item);
    if (!item)
        return;
    // Before the resize, which shows the shape: an outline preview draws what it is told.
    item->setFill(ZPainterArea::keyboardModifiers().testFlag(Qt::ControlModifier));
    item->resize(dragRect(point));
}

void RectModule::endPaintItem(ZPainterArea *area, QPoint point)
{
    auto *item = qobject_cast<RectItem *>(m_item);
    if (!item)
        return;
    // A click without a drag ends the preview, and the item is never added to storage.
    if (point == m_startPoint) {
        item->endOutlinePreview();
        return;
    }
    item->resize(dragRect(point));
    item->endOutlinePreview();
    emit currentItemChange(item);
    item->normalize();
    addTostorage(item, area);
}
