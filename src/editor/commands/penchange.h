#pragma once

#include "editor/commands/abstracthistorycommand.h"

#include <QPointF>
#include <QRectF>
#include <QVector>

// Records a reshape of a pen or marker stroke: its box and its painted points.
class PenChange : public AbstractHistoryCommand
{
public:
    PenChange(AbstractGraphItem *item, const QRectF &newRect, const QRectF &oldRect,
              const QVector<QPointF> &newPoints, const QVector<QPointF> &oldPoints,
              QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    QRectF m_new;
    QRectF m_old;
    QVector<QPointF> m_newPoints;
    QVector<QPointF> m_oldPoints;
};
