/*
 * An undo command for a rectangle-based item: redo and undo pass the new or the old rectangle to
 * RectItem::applyRect.
 */
#include "editor/commands/rectchange.h"

#include "editor/items/rectitem.h"

RectChange::RectChange(AbstractGraphItem *item, const QRectF &newRect, const QRectF &oldRect,
                       QUndoCommand *parent)
    : AbstractHistoryCommand(item, parent), m_new(newRect), m_old(oldRect)
{
}

void RectChange::redo()
{
    // Items that are not RectItem are left untouched.
    if (auto *rect = qobject_cast<RectItem *>(item()))
        rect->applyRect(m_new);
    setText(QStringLiteral("Rect change"));
}

void RectChange::undo()
{
    if (auto *rect = qobject_cast<RectItem *>(item()))
        rect->applyRect(m_old);
}
