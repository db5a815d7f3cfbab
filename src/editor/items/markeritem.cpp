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
    // One path for every stretch in view, so that where they overlap they are filled once.
    QPainterPath path;
    const QVector<QPolygonF> runs = runsIn(painter, mirroredPoints());
    for (const QPolygonF &run : runs)
        path.addPolygon(run);
    painter->drawPath(path);
    painter->restore();
    AbstractGraphItem::paint(painter);
}

qreal MarkerItem::strokeReach() const
{
    return (m_lineWidth + 10) / 2.0 + 2;
}
