#include "editor/commands/linechange.h"

#include "editor/items/lineitem.h"

LineChange::LineChange(AbstractGraphItem *item, const QLineF &newLine, const QLineF &oldLine,
                       QUndoCommand *parent)
    : AbstractHistoryCommand(item, parent), m_new(newLine), m_old(oldLine)
{
}

// The line is put back exactly: Shift is held for redo (Ctrl+Shift+Z) and must not snap it.
void LineChange::redo()
{
    if (auto *line = qobject_cast<LineItem *>(item()))
        line->applyLine(m_new);
    setText(QStringLiteral("Line change"));
}

void LineChange::undo()
{
    if (auto *line = qobject_cast<LineItem *>(item()))
        line->applyLine(m_old);
}
