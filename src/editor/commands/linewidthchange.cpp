/*
 * An undo command that sets the item's line width to the new value on redo and back to the old
 * value on undo.
 */
#include "editor/commands/linewidthchange.h"

#include "editor/items/abstractgraphitem.h"

LineWidthChange::LineWidthChange(AbstractGraphItem *item, int newWidth, int oldWidth,
                                 QUndoCommand *parent)
    : AbstractHistoryCommand(item, parent), m_new(newWidth), m_old(oldWidth)
{
}

void LineWidthChange::redo()
{
    item()->setLineWidth(m_new);
    setText(QStringLiteral("Line width change"));
}

void LineWidthChange::undo()
{
    item()->setLineWidth(m_old);
}
