#pragma once

#include "editor/commands/abstracthistorycommand.h"

// Records a deletion, which only hides the item.
class DeleteCommand : public AbstractHistoryCommand
{
public:
    explicit DeleteCommand(AbstractGraphItem *item, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;
};
