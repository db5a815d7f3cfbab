/*
 * Creates numbered counter items. The number comes from the visible counters stored so far, the
 * drag sets a rectangle, and the direction of the drag picks the corner the bullet sits on.
 */
#include "editor/modules/countermodule.h"

#include "editor/editortools.h"
#include "editor/items/counteritem.h"
#include "editor/zpainterarea.h"

CounterModule::CounterModule(QObject *parent)
    : GraphModule(EditorTools::name(EditorTools::Counter), parent)
{
}

int CounterModule::nextNumber() const
{
    int highest = 0;
    for (AbstractGraphItem *item : m_items) {
        auto *counter = qobject_cast<CounterItem *>(item);
        if (counter && counter->isVisible())
            highest = qMax(highest, counter->number());
    }
    return highest + 1;
}

QRectF CounterModule::dragRect(QPoint point) const
{
    // Both corners count as inside: a click gives a 1 by 1 rectangle, and a drag from (10,10) to
    // (14,12) gives a 5 by 3 one.
    return QRectF(m_startPoint.x(), m_startPoint.y(), point.x() - m_startPoint.x() + 1,
                  point.y() - m_startPoint.y() + 1);
}

void CounterModule::beginPaintItem(ZPainterArea *area, QPoint point)
{
    auto *item = new CounterItem(nextNumber(), area);
    m_item = item;
    createItem(item, area);
    m_startPoint = point;
}

void CounterModule::paintItem(ZPainterArea *, QPoint point)
{
    if (auto *item = qobject_cast<CounterItem *>(m_item))
        item->resize(dragRect(point));
}

void CounterModule::endPaintItem(ZPainterArea *area, QPoint point)
{
    auto *item = qobject_cast<CounterItem *>(m_item);
    if (!item)
        return;
    item->resize(dragRect(point));
    item->setDrawCouter(true);
    createItem(item, area);
    emit currentItemChange(item);
    const QPoint s = m_startPoint;
    const QPoint e = point;
    // Up-left gives (false, false), up-right (true, false) and down-right (true, true); down-left
    // and any drag with an equal x or y fall to (false, true).
    if (e.x() < s.x() && e.y() < s.y())
        item->setBulletPos(false, false);
    else if (s.x() < e.x() && e.y() < s.y())
        item->setBulletPos(true, false);
    else if (s.x() < e.x() && s.y() < e.y())
        item->setBulletPos(true, true);
    else
        item->setBulletPos(false, true);
    item->update();
    item->normalize();
    addTostorage(item, area);
}
