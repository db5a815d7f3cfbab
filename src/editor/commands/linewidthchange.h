#pragma once

#include "editor/commands/abstracthistorycommand.h"

// Records a width change of the current item.
class LineWidthChange : public AbstractHistoryCommand
{
public:
    LineWidthChange(AbstractGraphItem *item, int newWidth, int oldWidth,
                    QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    int m_new;
    int m_old;
};
