#pragma once

#include "editor/commands/abstracthistorycommand.h"

#include <QLineF>

// Records a drag of a line's or an arrow's end.
class LineChange : public AbstractHistoryCommand
{
public:
    LineChange(AbstractGraphItem *item, const QLineF &newLine, const QLineF &oldLine,
               QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    QLineF m_new;
    QLineF m_old;
};
