/*
 * Declares the rectangle reshape command, which holds the rectangle before and after the change.
 */
#pragma once

#include "editor/commands/abstracthistorycommand.h"

#include <QRectF>

// Records a reshape of a rectangle-based item.
class RectChange : public AbstractHistoryCommand
{
public:
    RectChange(AbstractGraphItem *item, const QRectF &newRect, const QRectF &oldRect,
               QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    // The rectangle redo applies.
    QRectF m_new;
    // The rectangle undo applies.
    QRectF m_old;
};
