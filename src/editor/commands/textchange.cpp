/*
 * An undo command for a font drag on a text item. It restores point size and rectangle together
 * through TextItem::resize.
 */
#include "editor/commands/textchange.h"

#include "editor/items/textitem.h"

TextChange::TextChange(AbstractGraphItem *item, qreal newPointSize, const QRectF &newRect,
                       qreal oldPointSize, const QRectF &oldRect, QUndoCommand *parent)
    : AbstractHistoryCommand(item, parent), m_newPointSize(newPointSize), m_new(newRect),
      m_oldPointSize(oldPointSize), m_old(oldRect)
{
}

void TextChange::redo()
{
    // Unlike the other commands, redo sets no text, so this command's text stays empty.
    if (auto *text = qobject_cast<TextItem *>(item()))
        text->resize(m_new, m_newPointSize);
}

void TextChange::undo()
{
    if (auto *text = qobject_cast<TextItem *>(item()))
        text->resize(m_old, m_oldPointSize);
}
