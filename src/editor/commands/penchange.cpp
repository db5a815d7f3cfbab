/*
 * An undo command for a reshaped pen or marker stroke, which puts back its box and its point list
 * together.
 */
#include "editor/commands/penchange.h"

#include "editor/items/penitem.h"

PenChange::PenChange(AbstractGraphItem *item, const QRectF &newRect, const QRectF &oldRect,
                     const QVector<QPointF> &newPoints, const QVector<QPointF> &oldPoints,
                     QUndoCommand *parent)
    : AbstractHistoryCommand(item, parent), m_new(newRect), m_old(oldRect), m_newPoints(newPoints),
      m_oldPoints(oldPoints)
{
}

void PenChange::redo()
{
    // qobject_cast gives null for anything that is not a PenItem, so for another item the shape
    // step does nothing.
    if (auto *pen = qobject_cast<PenItem *>(item()))
        pen->applyShape(m_new, m_newPoints);
    setText(QStringLiteral("Pen change"));
}

void PenChange::undo()
{
    if (auto *pen = qobject_cast<PenItem *>(item()))
        pen->applyShape(m_old, m_oldPoints);
}
