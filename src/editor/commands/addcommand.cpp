#include "editor/commands/addcommand.h"

#include "editor/items/abstractgraphitem.h"

AddCommand::AddCommand(AbstractGraphItem *item, QUndoCommand *parent)
    : AbstractHistoryCommand(item, parent)
{
}

void AddCommand::redo()
{
    // Runs once on push, when the item is already shown.
    item()->setVisible(true);
    setText(QStringLiteral("Add command"));
}

void AddCommand::undo()
{
    item()->setVisible(false);
}
