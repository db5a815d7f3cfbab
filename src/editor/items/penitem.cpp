#include "editor/items/penitem.h"

#include "editor/commands/penchange.h"
#include "editor/items/stroketail.h"
#include "editor/zpainterarea.h"

#include <QMouseEvent>
#include <QPainter>
#include <QUndoStack>

namespace {

// Box of points [from, to); QRectF's union would drop the empty boxes of single points.
QRectF boundsOf(const QVector<QPointF> &points, int from, int to)
{
    from = qMax(0, from);
    to = qMin(to, points.size());
    if (from >= to)
        return QRectF();
    qreal left = points.at(from).x();
    qreal right = left;
    qreal top = points.at(from).y();
    qreal bottom = top;
    for (int i = from + 1; i < to; ++i) {
        const QPointF &p = points.at(i);
        left = qMin(left, p.x());
        right = qMax(right, p.x());
        top = qMin(top, p.y());
        bottom = qMax(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace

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
    const QRectF boxBefore(position(), size());
    if (g.isEmpty()) {
        placeBox(QRectF(int(p.x() - (w + 5)), int(p.y() - (w + 5)), w + 10, w + 10));
    } else {
        const QRectF inner = g.normalized().adjusted(15, 15, -15, -15);
        // Each growth costs a repaint of the whole stroke, so the box grows by a quarter
        // more than it must; finishStroke() trims it when the stroke ends.
        // Whole pixels: the box moves by whole pixels and the samples by as much.
        const int slackX = qMax(64, int(g.width() / 4));
        const int slackY = qMax(64, int(g.height() / 4));
        // A box under 30 pixels has no inside: QRectF would turn the inverted rectangle
        // round and keep samples that lie outside the box, where they are not painted.
        if (inner.width() <= 0 || inner.height() <= 0 || !inner.contains(p)) {
            if (p.x() > inner.right()) {
                QRectF box = m_geometry;
                box.setWidth(int(box.width() + p.x() - inner.right() + slackX));
                placeBox(box);
            }
            if (p.y() > inner.bottom()) {
                QRectF box = m_geometry;
                box.setHeight(int(w + box.height() + p.y() - inner.bottom() + slackY));
                placeBox(box);
            }
            // Growing left or up moves the box; the samples move the other way so that the
            // stroke stays where it is on screen.
            if (p.x() < inner.left()) {
                const qreal d = inner.left() - p.x() + slackX;
                shiftPoints(QPointF(float(w + d), 0));
                const QRectF box = m_geometry;
                placeBox(
                    QRectF(int(box.x() - d - w), box.y(), int(box.width() + d + w), box.height()));
            }
            if (p.y() < inner.top()) {
                const qreal d = inner.top() - p.y() + slackY;
                shiftPoints(QPointF(0, float(w + d)));
                const QRectF box = m_geometry;
                placeBox(
                    QRectF(box.x(), int(box.y() - d - w), box.width(), int(box.height() + d + w)));
            }
        }
    }
    m_rect = m_geometry;
    const QPointF local = p - position();
    const QPointF previous = m_paintPoints.isEmpty() ? local : m_paintPoints.last();
    m_rawPoints.append(local);
    // Shown at once; the worker's smoothed curve replaces it shortly.
    m_paintPoints.append(local);
    createKeyPosition();
    const bool boxChanged = QRectF(position(), size()) != boxBefore;
    if (boxChanged)
        update();
    if (m_tail)
        refreshTail();
    else if (!boxChanged)
        update(reach(QRectF(previous, local)));
}

void PenItem::beginStroke()
{
    if (!paintsTailApart() || m_tail)
        return;
    m_tail = new StrokeTail(this);
    m_settled = 0;
    m_stable = 0;
    refreshTail();
}

void PenItem::refreshTail()
{
    const int n = m_paintPoints.size();
    const auto bounds = [this](int from, int to) {
        return boundsOf(m_paintPoints, from, to).adjusted(0, 0, 0.01, 0.01);
    };
    QRectF tail = bounds(m_settled - 1, n);
    // A long tail is taken into the stroke's own picture, as far as it can no longer change.
    if (qMax(tail.width(), tail.height()) > 300 && m_stable > m_settled) {
        update(reach(bounds(m_settled - 1, m_stable)));
        m_settled = m_stable;
        tail = bounds(m_settled - 1, n);
    }
    const QRect area = reach(tail.isNull() ? QRectF(0, 0, 1, 1) : tail);
    m_tail->setPosition(area.topLeft());
    m_tail->setSize(area.size());
    m_tail->update();
}

void PenItem::paintTail(QPainter *painter, const QPointF &origin)
{
    setupPainter(painter);
    painter->translate(-origin);
    const int from = qMax(0, m_settled - 1);
    if (m_paintPoints.size() - from > 1)
        painter->drawPolyline(m_paintPoints.constData() + from, m_paintPoints.size() - from);
}

void PenItem::shiftPoints(const QPointF &offset)
{
    for (QPointF &raw : m_rawPoints)
        raw += offset;
    for (QPointF &painted : m_paintPoints)
        painted += offset;
    ++m_shiftSerial;
}

qreal PenItem::strokeReach() const
{
    return m_lineWidth / 2.0 + 2;
}

QRect PenItem::reach(const QRectF &r) const
{
    const qreal m = strokeReach();
    return r.normalized().adjusted(-m, -m, m, m).toAlignedRect();
}

void PenItem::finishStroke()
{
    if (m_rawPoints.isEmpty())
        return;
    QRectF bounds = boundsOf(m_rawPoints, 0, m_rawPoints.size());
    if (!m_paintPoints.isEmpty())
        bounds = bounds.united(boundsOf(m_paintPoints, 0, m_paintPoints.size()));
    const int margin = m_lineWidth + 15;
    const QRect local = bounds.adjusted(-margin, -margin, margin, margin).toAlignedRect();
    shiftPoints(-QPointF(local.topLeft()));
    placeBox(QRectF(position() + local.topLeft(), local.size()));
    m_rect = m_geometry;
    createKeyPosition();
    delete m_tail;
    m_tail = nullptr;
    update();
}

void PenItem::removeLastPoint()
{
    if (m_rawPoints.isEmpty())
        return;
    m_rawPoints.removeLast();
    if (m_paintPoints.isEmpty())
        return;
    const QPointF removed = m_paintPoints.takeLast();
    if (m_tail) {
        if (m_paintPoints.size() < m_settled) {
            m_settled = m_stable = m_paintPoints.size();
            update();
        }
        refreshTail();
        return;
    }
    update(reach(QRectF(m_paintPoints.isEmpty() ? removed : m_paintPoints.last(), removed)));
}

void PenItem::setPaintPoint(const QVector<QPointF> &points)
{
    if (points.constData() == m_paintPoints.constData())
        return;
    // Only the tail of a curve changes as it grows: repaint from where the lists differ.
    int same = 0;
    const int common = qMin(points.size(), m_paintPoints.size());
    while (same < common && points.at(same) == m_paintPoints.at(same))
        ++same;
    const QRectF before = boundsOf(m_paintPoints, same - 1, m_paintPoints.size());
    const QRectF after = boundsOf(points, same - 1, points.size());
    const QRectF changed = before.isNull() ? after : after.isNull() ? before : before | after;
    m_paintPoints = points;
    if (m_tail) {
        // The stroke's own picture changes only if what it already shows does.
        if (same < m_settled) {
            m_settled = m_stable = qMin(same, m_stable);
            update();
        }
        refreshTail();
        return;
    }
    if (!changed.isNull() || same < common)
        update(reach(changed));
}

void PenItem::takeSmoothed(const QVector<QPointF> &points, int rawCount, int shiftSerial)
{
    if (shiftSerial != m_shiftSerial || rawCount > m_rawPoints.size())
        return;
    QVector<QPointF> painted = points;
    for (int i = rawCount; i < m_rawPoints.size(); ++i)
        painted.append(m_rawPoints.at(i));
    // A later sample replaces only the curve's last point.
    m_stable = qMax(0, points.size() - 1);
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

QVector<QPolygonF> PenItem::runsIn(const QPainter *painter, const QVector<QPointF> &points) const
{
    if (points.size() < 2)
        return {};
    const QRectF clip = painter->hasClipping() ? painter->clipBoundingRect() : QRectF();
    if (clip.isEmpty() || clip.contains(QRectF(0, 0, width(), height())))
        return {QPolygonF(points)};
    // Only the stretches of the stroke that reach into what is being repainted.
    const qreal m = strokeReach();
    const QRectF near = clip.adjusted(-m, -m, m, m);
    QVector<QPolygonF> runs;
    QPolygonF run;
    for (int i = 1; i < points.size(); ++i) {
        const QPointF a = points.at(i - 1);
        const QPointF b = points.at(i);
        const bool inside = qMax(a.x(), b.x()) >= near.left() &&
                            qMin(a.x(), b.x()) <= near.right() &&
                            qMax(a.y(), b.y()) >= near.top() && qMin(a.y(), b.y()) <= near.bottom();
        if (inside) {
            if (run.isEmpty())
                run << a;
            run << b;
        } else if (!run.isEmpty()) {
            runs << run;
            run.clear();
        }
    }
    if (!run.isEmpty())
        runs << run;
    return runs;
}

void PenItem::paint(QPainter *painter)
{
    setupPainter(painter);
    // Polylines: round joins look as the segments' round caps would, at a fraction of the
    // cost of thousands of separate lines.
    QVector<QPointF> points = mirroredPoints();
    if (m_tail)
        points.resize(qMin(points.size(), m_settled));
    const QVector<QPolygonF> runs = runsIn(painter, points);
    for (const QPolygonF &run : runs)
        painter->drawPolyline(run);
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
