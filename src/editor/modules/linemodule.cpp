/*
 * Creates a line item at the press and keeps its end on the pointer while dragging. The line is
 * recorded only when the release lands away from the press point.
 */
#include "editor/modules/linemodule.h"

#include "editor/editortools.h"
#include "editor/items/lineitem.h"
#include "editor/zpainterarea.h"

LineModule::LineModule(QObject *parent) : GraphModule(EditorTools::name(EditorTools::Line), parent)
{
}

void LineModule::beginPaintItem(ZPainterArea *area, QPoint point)
{
    auto *item = new LineItem(area);
    m_item = item;
    createItem(item, area);
    m_startPoint = point;
}

void LineModule::paintItem(ZPainterArea *, QPoint point)
{
    if (auto *item = qobject_cast<LineItem *>(m_item))
        item->setLine(m_startPoint, point);
}

void LineModule::endPaintItem(ZPainterArea *area, QPoint point)
{
    auto *item = qobject_cast<LineItem *>(m_item);
    // A click without movement leaves the item unrecorded and not made current.
    if (!item || point == m_startPoint)
        return;
    item->setLine(m_startPoint, point);
    emit currentItemChange(item);
    addTostorage(item, area);
}
