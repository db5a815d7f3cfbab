/*
 * Paints an ellipse in shapeBox() with the pen set up by setupPainter(), then the base item's own
 * painting.
 */
#include "editor/items/ellipseitem.h"

#include <QPainter>

EllipseItem::EllipseItem(QQuickItem *paintScene) : RectItem(paintScene)
{
    m_name = QStringLiteral("Ellipse");
}

void EllipseItem::paint(QPainter *painter)
{
    setupPainter(painter);
    painter->drawEllipse(shapeBox());
    AbstractGraphItem::paint(painter);
}
