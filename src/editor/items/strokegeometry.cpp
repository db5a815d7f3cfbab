/*
 * Two geometry helpers: quadTo samples a quadratic curve more densely the sharper it turns at its
 * control point, and getShortLine finds a nearby point on a rectangle's border.
 */
#include "editor/items/strokegeometry.h"

#include <QtMath>

#include <cmath>

QVector<QPointF> quadTo(const QPointF &p0, const QPointF &p1, const QPointF &p2)
{
    const QPointF a = p0 - p1;
    const QPointF b = p2 - p1;
    const qreal lengths = std::hypot(a.x(), a.y()) * std::hypot(b.x(), b.y());
    if (lengths == 0)
        return {};
    // Rounding can push the cosine a hair past 1 on straight runs.
    const qreal cosine = qBound<qreal>(-1.0, QPointF::dotProduct(a, b) / lengths, 1.0);
    const float angle = float(std::acos(cosine));
    // The angle at p1 runs from 0 for a hairpin to pi for a straight run, giving 50 down to about
    // 3 samples; a right angle gives int(50 - 23.5) = 26.
    const int count = int(angle * -47.0f / 3.14f + 50);
    QVector<QPointF> samples;
    samples.reserve(qMax(count, 0));
    for (int i = 0; i < count; ++i) {
        // t stays below 1, so p2 is left for the next piece to start from.
        const qreal t = qreal(i) / count;
        const qreal u = 1 - t;
        samples.append(u * u * p0 + 2 * t * u * p1 + t * t * p2);
    }
    return samples;
}

QLineF getShortLine(const QPointF &p, const QRectF &r)
{
    QLineF best(p, r.center());
    const auto consider = [&](const QPointF &candidate) {
        const QLineF line(p, candidate);
        if (line.length() < best.length())
            best = line;
    };
    // Ten steps per edge from each edge's start; the centre line is only the starting guess to
    // beat.
    for (int i = 0; i < 10; ++i) {
        const qreal fx = r.width() * i / 10;
        const qreal fy = r.height() * i / 10;
        consider(QPointF(r.x() + fx, r.y()));
        consider(QPointF(r.x() + r.width(), r.y() + fy));
        consider(QPointF(r.x() + fx, r.y() + r.height()));
        consider(QPointF(r.x(), r.y() + fy));
    }
    return best;
}
