#include "editor/items/penitem.h"

#include "editor/commands/penchange.h"
#include "editor/zpainterarea.h"

#include <QMouseEvent>
#include <QPainter>
#include <QUndoStack>

PenItem::PenItem(QQuickItem *paintScene) : AbstractGraphItem(paintScene)
{
    m_name = QStringLiteral("Pen");
}

void PenItem::placeBox(const QRectF &box)
{
    setPosition(box.topLeft());
    setSize(box.size());
    storeGeometry();
}

void PenItem::addPoint(const QPointF &p)
{
    const int w = m_lineWidth;
    const QRectF g = m_geometry;
    if (g.isEmpty()) {
        placeBox(QRectF(int(p.x() - (w + 5)), int(p.y() - (w + 5)), w + 10, w + 10));
    } else {
        const QRectF inner = g.normalized().adjusted(15, 15, -15, -15);
        // A box under 30 pixels has no inside: QRectF would turn the inverted rectangle
        // round and keep samples that lie outside the box, where they are not painted.
        if (inner.width() <= 0 || inner.height() <= 0 || !inner.contains(p)) {
            if (p.x() > inner.right()) {
                QRectF box = m_geometry;
                box.setWidth(int(box.width() + p.x() - inner.right()));
                placeBox(box);
            }
            if (p.y() > inner.bottom()) {
                QRectF box = m_geometry;
                box.setHeight(int(w + box.height() + p.y() - inner.bottom()));
                placeBox(box);
            }
            // Growing left or up moves the box; the samples move the other way so that the
            // stroke stays where it is on screen.
            if (p.x() < inner.left()) {
                const qreal d = inner.left() - p.x();
                const QPointF shift(float(w + d), 0);
                for (QPointF &raw : m_rawPoints)
                    raw += shift;
                for (QPointF &painted : m_paintPoints)
                    painted += shift;
                ++m_shiftSerial;
                const QRectF box = m_geometry;
                placeBox(
                    QRectF(int(box.x() - d - w), box.y(), int(box.width() + d + w), box.height()));
            }
            if (p.y() < inner.top()) {
                const qreal d = inner.top() - p.y();
                const QPointF shift(0, float(w + d));
                for (QPointF &raw : m_rawPoints)
                    raw += shift;
                for (QPointF &painted : m_paintPoints)
                    painted += shift;
                ++m_shiftSerial;
                const QRectF box = m_geometry;
                placeBox(
                    QRectF(box.x(), int(box.y() - d - w), box.width(), int(box.height() + d + w)));
            }
        }
    }
    m_rect = m_geometry;
    const QPointF local = p - position();
    m_rawPoints.append(local);
    // Shown at once; the worker's smoothed curve replaces it shortly.
    m_paintPoints.append(local);
    update();
    createKeyPosition();
}

void PenItem::removeLastPoint()
{
    if (m_rawPoints.isEmpty())
        return;
    m_rawPoints.removeLast();
    if (!m_paintPoints.isEmpty())
        m_paintPoints.removeLast();
    update();
}

void PenItem::setPaintPoint(const QVector<QPointF> &points)
{
    if (points.constData() == m_paintPoints.constData())
        return;
    m_paintPoints = points;
    update();
}

void PenItem::takeSmoothed(const QVector<QPointF> &points, int rawCount, int shiftSerial)
{
    if (shiftSerial != m_shiftSerial || rawCount > m_rawPoints.size())
        return;
    QVector<QPointF> painted = points;
    for (int i = rawCount; i < m_rawPoints.size(); ++i)
        painted.append(m_rawPoints.at(i));
    setPaintPoint(painted);
}

QVector<QPointF> PenItem::mirroredPoints() const
{
    if (m_rect.width() >= 0 && m_rect.height() >= 0)
        return m_paintPoints;
    const qreal w = width();
    const qreal h = height();
    QVector<QPointF> points = m_paintPoints;
    for (QPointF &p : points) {
        if (m_rect.width() < 0)
            p.setX(w - p.x());
        if (m_rect.height() < 0)
            p.setY(h - p.y());
    }
    return points;
}

void PenItem::paint(QPainter *painter)
{
    setupPainter(painter);
    // One polyline: round joins look as the segments' round caps would, at a fraction of the
    // cost of thousands of separate lines.
    const QVector<QPointF> points = mirroredPoints();
    if (points.size() > 1)
        painter->drawPolyline(points.constData(), points.size());
    AbstractGraphItem::paint(painter);
}

void PenItem::createKeyPosition()
{
    const qreal w = width();
    const qreal h = height();
    const auto at = [](qreal x, qreal y) { return QPointF(int(x), int(y)); };
    m_keyPositions = {at(5, 5),         at(w / 2, 5),     at(w - 5, 5),
                      at(w - 5, h / 2), at(w - 5, h - 5), at(w / 2, h - 5),
                      at(5, h / 2),     at(5, h - 5),     at(w / 2, h / 2)};
}

void PenItem::rebuildKeyPosition()
{
    createKeyPosition();
    update();
}

void PenItem::move(qreal x, qreal y)
{
    if (QPointF(x, y) == position())
        return;
    const QPointF offset = QPointF(x, y) - position();
    setPosition(QPointF(x, y));
    storeGeometry();
    m_rect.translate(offset);
    createKeyPosition();
}

void PenItem::scalePaintPoints(const QRectF &from, const QRectF &to)
{
    const QRectF a = from.normalized();
    const QRectF b = to.normalized();
    const qreal sx = b.width() / (a.width() == 0 ? 1 : a.width());
    const qreal sy = b.height() / (a.height() == 0 ? 1 : a.height());
    if (sx == 1 && sy == 1)
        return;
    for (QPointF &p : m_paintPoints)
        p = QPointF(p.x() * sx, p.y() * sy);
}

void PenItem::applyShape(const QRectF &r, const QVector<QPointF> &points)
{
    m_paintPoints = points;
    m_rect = r;
    placeBox(r.normalized());
    createKeyPosition();
    update();
}

void PenItem::updatePoint(const QRectF &oldRect, const QRectF &newRect)
{
    scalePaintPoints(oldRect, newRect);
    m_rect = newRect;
    placeBox(newRect.normalized());
    createKeyPosition();
    update();
}

void PenItem::mousePressEvent(QMouseEvent *event)
{
    AbstractGraphItem::mousePressEvent(event);
    if (!event->isAccepted())
        return;
    m_lastMousePoint = event->screenPos().toPoint();
    m_rectAtPress = m_rect;
    m_pointsAtPress = m_paintPoints;
}

void PenItem::mouseMoveEvent(QMouseEvent *event)
{
    AbstractGraphItem::mouseMoveEvent(event);
    const QPoint pointer = event->screenPos().toPoint();
    qreal a = m_lastMousePoint.x() - pointer.x();
    qreal o = m_lastMousePoint.y() - pointer.y();
    const QRectF g = m_geometry;
    QRectF next;
    const bool corner = !m_edgeOrBody && (m_left || m_top || m_right || m_bottom);
    if (!m_pressedOnKey || !(m_left || m_top || m_right || m_bottom)) {
        // A press off the handles, or on the body handle, moves the stroke.
        next = QRectF(int(m_rect.x() - a), int(m_rect.y() - o), int(m_rect.width()),
                      int(m_rect.height()));
        m_moved = true;
    } else {
        if (corner && ZPainterArea::keyboardModifiers().testFlag(Qt::ShiftModifier) &&
            g.width() != 0 && g.height() != 0) {
            const bool antiDiagonal = (m_top && m_right) || (m_left && m_bottom);
            if (a != 0)
                o = (antiDiagonal ? -1 : 1) * g.height() / g.width() * a;
            else
                a = (antiDiagonal ? -1 : 1) * g.width() / g.height() * o;
        }
        const qreal x = m_rect.x();
        const qreal y = m_rect.y();
        const qreal w = m_rect.width();
        const qreal h = m_rect.height();
        if (m_top && m_left && !m_edgeOrBody)
            next = QRectF(x - a, y - o, w + a, h + o);
        else if (m_top && m_right && !m_edgeOrBody)
            next = QRectF(x, y - o, w - a, h + o);
        else if (m_bottom && m_right && !m_edgeOrBody)
            next = QRectF(x, y, w - a, h - o);
        else if (m_bottom && m_left && !m_edgeOrBody)
            next = QRectF(x - a, y, w + a, h - o);
        else if (m_top)
            next = QRectF(x, y - o, w, h + o);
        else if (m_bottom)
            next = QRectF(x, y, w, h - o);
        else if (m_right)
            next = QRectF(x, y, w - a, h);
        else
            next = QRectF(x - a, y, w + a, h);
    }
    // Scaled from the stroke as it was at the press, so that a box squeezed to nothing on
    // the way to being mirrored does not lose the stroke's shape.
    m_paintPoints = m_pointsAtPress;
    scalePaintPoints(m_rectAtPress, next);
    m_rect = next;
    placeBox(next.normalized());
    createKeyPosition();
    update();
    m_lastMousePoint = pointer;
}

void PenItem::mouseReleaseEvent(QMouseEvent *event)
{
    // The mirror becomes part of the stroke and the box is normal again.
    m_paintPoints = mirroredPoints();
    m_rect = m_rect.normalized();
    placeBox(m_rect);
    createKeyPosition();
    // The points are recorded with the box: a box alone cannot undo a mirroring.
    if (!m_moved && paintScene() && (m_rect != m_rectAtPress || m_paintPoints != m_pointsAtPress))
        paintScene()->undoStack()->push(
            new PenChange(this, m_rect, m_rectAtPress, m_paintPoints, m_pointsAtPress));
    AbstractGraphItem::mouseReleaseEvent(event);
    update();
}
