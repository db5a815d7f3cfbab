/*
 * Deletion as an undo command: redo hides the item and undo shows it again, so the item is never
 * destroyed.
 */
#include "editor/commands/deletecommand.h"

#include "editor/items/abstractgraphitem.h"

DeleteCommand::DeleteCommand(AbstractGraphItem *item, QUndoCommand *parent)
    : AbstractHistoryCommand(item, parent)
{
}

void DeleteCommand::redo()
{
    item()->setVisible(false);
    setText(QStringLiteral("Delete command"));
}

void DeleteCommand::undo()
{
    item()->setVisible(true);
}
