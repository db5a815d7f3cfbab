/*
 * Builds an arrow item at the press, stretches its line from the press point to the pointer while
 * dragging, and sets the line once more at the release.
 */
#include "editor/modules/arrowmodule.h"

#include "editor/editortools.h"
#include "editor/items/arrowitem.h"
#include "editor/zpainterarea.h"

ArrowModule::ArrowModule(QObject *parent)
    : GraphModule(EditorTools::name(EditorTools::Arrow), parent)
{
}

void ArrowModule::beginPaintItem(ZPainterArea *area, QPoint point)
{
    auto *item = new ArrowItem(area);
    m_item = item;
    createItem(item, area);
    m_startPoint = point;
    addTostorage(item, area);
}

void ArrowModule::paintItem(ZPainterArea *, QPoint point)
{
    if (auto *item = qobject_cast<ArrowItem *>(m_item))
        item->setLine(m_startPoint, point);
}

void ArrowModule::endPaintItem(ZPainterArea *, QPoint point)
{
    auto *item = qobject_cast<ArrowItem *>(m_item);
    // A release on the press point leaves the line as drawn and makes no item current.
    if (!item || point == m_startPoint)
        return;
    item->setLine(m_startPoint, point);
    emit currentItemChange(item);
}
