/*
 * An undo command that sets an item's colour-strip position together with the colour the
 * controller derives from it; redo applies the new position and undo the old one.
 */
#include "editor/colorchange.h"

#include "app/core.h"
#include "editor/abstractgraphitem.h"

ColorChange::ColorChange(AbstractGraphItem *item, int newX, int oldX, QUndoCommand *parent)
    : AbstractHistoryCommand(item, parent), m_new(newX), m_old(oldX)
{
}

void ColorChange::redo()
{
    apply(m_new);
    setText(QStringLiteral("Color change"));
}

void ColorChange::undo()
{
    apply(m_old);
}

void ColorChange::apply(int x)
{
    item()->setColorX(x);
    item()->setColor(Core::instance()->getColorFromX(x));
}
