/*
 * Holds the steps every tool shares. It prepares a new item from the area's current settings and
 * records a finished item on the undo stack and in the module's list. It also reports the current
 * item whenever an item is checked.
 */
#include "editor/modules/graphmodule.h"

#include "common/crosscursor.h"
#include "editor/commands/addcommand.h"
#include "editor/items/abstractgraphitem.h"
#include "editor/zpainterarea.h"
#include "statistics/analyticsevent.h"

#include <QUndoStack>

GraphModule::GraphModule(const QString &name, QObject *parent) : QObject(parent), m_name(name) {}

QCursor GraphModule::cursor() const
{
    return crossCursor();
}

void GraphModule::createItem(AbstractGraphItem *item, ZPainterArea *area)
{
    item->setFocus(true);
    item->setZ(area->getLastZ());
    item->setColor(area->currentColor());
    item->setLineWidth(area->currentLineWidth());
    item->setSubstrate(area->currentSubstrate());
    item->setColorX(area->currentColorX());
    area->reportUsage(AnalyticsEvent::CategoryTool, AnalyticsEvent::ActionUse, item->name());
    // UniqueConnection keeps a second createItem call on the same item from connecting the same
    // signal twice.
    connect(item, &AbstractGraphItem::checkChanged, this, &GraphModule::itemChecked,
            Qt::UniqueConnection);
    connect(item, &AbstractGraphItem::updated, area, &ZPainterArea::updateBlurItem,
            Qt::UniqueConnection);
}

void GraphModule::addTostorage(AbstractGraphItem *item, ZPainterArea *area)
{
    Q_UNUSED(area)
    if (ZPainterArea::keyboardModifiers() == Qt::ControlModifier)
        item->setFill(true);
    if (item->paintScene())
        item->paintScene()->undoStack()->push(new AddCommand(item));
    m_items.append(item);
}

AbstractGraphItem *GraphModule::lastItem() const
{
    return m_items.isEmpty() ? nullptr : m_items.last();
}

void GraphModule::itemChecked(bool checked)
{
    // sender() is the item whose checkChanged fired; an unchecked item leaves the current item as
    // it is.
    if (checked)
        emit currentItemChange(qobject_cast<AbstractGraphItem *>(sender()));
}
