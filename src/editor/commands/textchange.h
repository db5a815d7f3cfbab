#pragma once

#include "editor/commands/abstracthistorycommand.h"

#include <QRectF>

// Records a font drag on a text: point size and text rectangle.
class TextChange : public AbstractHistoryCommand
{
public:
    TextChange(AbstractGraphItem *item, qreal newPointSize, const QRectF &newRect,
               qreal oldPointSize, const QRectF &oldRect, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    qreal m_newPointSize;
    QRectF m_new;
    qreal m_oldPointSize;
    QRectF m_old;
};
