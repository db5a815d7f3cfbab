/*
 * An undo command for a colour pick. Both directions store only strip positions and recompute the
 * colour through ColorPalette, so the item's position and colour always match.
 */
#include "editor/commands/colorchange.h"

#include "editor/colorpalette.h"
#include "editor/items/abstractgraphitem.h"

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
    item()->setColor(ColorPalette::colorAt(x));
}
