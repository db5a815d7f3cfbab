/*
 * Stores the target item for subclasses and hands the parent on to QUndoCommand.
 */
#include "editor/commands/abstracthistorycommand.h"

AbstractHistoryCommand::AbstractHistoryCommand(AbstractGraphItem *item, QUndoCommand *parent)
    : QUndoCommand(parent), m_item(item)
{
}
