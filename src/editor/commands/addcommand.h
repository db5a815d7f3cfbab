#pragma once

#include "editor/commands/abstracthistorycommand.h"

// Records a finished new item; undo hides it, since items are never destroyed.
class AddCommand : public AbstractHistoryCommand
{
public:
    explicit AddCommand(AbstractGraphItem *item, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;
};
