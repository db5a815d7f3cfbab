#pragma once

#include "editor/commands/abstracthistorycommand.h"

// Records a palette pick for the current item; colours follow from the index.
class ColorChange : public AbstractHistoryCommand
{
public:
    ColorChange(AbstractGraphItem *item, int newX, int oldX, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    void apply(int x);

    int m_new;
    int m_old;
};
