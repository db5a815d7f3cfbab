/*
 * An undo command that moves a whole item between two stored positions, calling the item's move
 * with one of them on each redo and undo.
 */
#include "editor/commands/movecommand.h"

#include "editor/items/abstractgraphitem.h"

MoveCommand::MoveCommand(AbstractGraphItem *item, const QPointF &newPos, const QPointF &oldPos,
                         QUndoCommand *parent)
    : AbstractHistoryCommand(item, parent), m_new(newPos), m_old(oldPos)
{
}

void MoveCommand::redo()
{
    item()->move(m_new.x(), m_new.y());
    setText(QStringLiteral("Move"));
}

void MoveCommand::undo()
{
    item()->move(m_old.x(), m_old.y());
    // After an undo, the command is relabelled with the position it restored.
    setText(QStringLiteral("Move at %1 %2").arg(m_old.x()).arg(m_old.y()));
}
