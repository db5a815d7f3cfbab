#pragma once

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QVector>

// Samples of the quadratic curve from p0 to p2 bent towards p1, p2 itself excluded. The sharper
// the turn at p1, the more samples; none when two of the points coincide.
QVector<QPointF> quadTo(const QPointF &p0, const QPointF &p1, const QPointF &p2);

// The line from p to the nearest of 40 points spread along the border of r.
QLineF getShortLine(const QPointF &p, const QRectF &r);
