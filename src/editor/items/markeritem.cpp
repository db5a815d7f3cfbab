#include "editor/items/markeritem.h"

#include <QPainter>
#include <QPainterPath>

MarkerItem::MarkerItem(QQuickItem *paintScene) : PenItem(paintScene)
{
    m_name = QStringLiteral("Marker");
}

void MarkerItem::paint(QPainter *painter)
{
    setupPainter(painter);
    painter->save();
    QPen pen = painter->pen();
    pen.setWidth(m_lineWidth + 10);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setOpacity(0.5);
    if (m_paintPoints.size() > 1) {
        QPainterPath path(m_paintPoints.first());
        for (int i = 1; i < m_paintPoints.size(); ++i)
            path.lineTo(m_paintPoints.at(i));
        painter->drawPath(path);
    }
    painter->restore();
    AbstractGraphItem::paint(painter);
}
