/*
 * Paints the stroke's newest stretch by handing the painter and its own offset to the pen.
 */
#include "editor/items/stroketail.h"

#include "editor/items/penitem.h"

StrokeTail::StrokeTail(PenItem *pen) : QQuickPaintedItem(pen), m_pen(pen) {}

void StrokeTail::paint(QPainter *painter)
{
    m_pen->paintTail(painter, position());
}
