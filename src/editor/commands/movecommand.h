#pragma once

#include "editor/commands/abstracthistorycommand.h"

#include <QPointF>

// Records a drag or a nudge of a whole item.
class MoveCommand : public AbstractHistoryCommand
{
public:
    MoveCommand(AbstractGraphItem *item, const QPointF &newPos, const QPointF &oldPos,
                QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    QPointF m_new;
    QPointF m_old;
};
