/*
 * Arrow drawn as two filled polygons, a head and a tapering shaft, built by arrowShape from the
 * tail-to-tip line. m_reverse swaps which stored end is the painted tip, both in painting and in
 * setLine. A text link leaves only the tip as a handle. Mouse moves drag the grabbed end or
 * translate the whole line. While the left button is down, key events re-apply the line.
 */
#include "editor/items/arrowitem.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ArrowItem::ArrowItem(QQuickItem *paintScene) : LineItem(paintScene)
{
    m_name = QStringLiteral("Arrow");
}

QLineF ArrowItem::paintedLine() const
{
    // Reversed, the stored end p2 becomes the tail and p1 becomes the tip.
    return m_reverse ? QLineF(m_localLine.p2(), m_localLine.p1()) : m_localLine;
}

void ArrowItem::arrowShape(const QLineF &tailToTip, int lineWidth, QPolygonF *head,
                           QPolygonF *shaft)
{
    const qreal length = tailToTip.length();
    // Example: with width 2, full = 1.1. A 40-long arrow gets k = 0.3 + 0.5 * 0.8 = 0.7; anything
    // over 80 long gets 1.1.
    const qreal full = 1 + 0.1 * (lineWidth - 1);
    // Arrows shorter than 80 get a head in proportion.
    const qreal k = length > 80 ? full : 0.3 + (length / 80) * (full - 0.3);
    const QPointF tail = tailToTip.p1();
    const QPointF tip = tailToTip.p2();
    // A zero-length line gives u = 0, so every point collapses onto the tip.
    const QPointF u = length > 0 ? (tip - tail) / length : QPointF();
    const QPointF n(-u.y(), u.x());
    // The wing and shaft angles are tangents of 65 and 105 taken in radians, divided in
    // single precision: that is the shape people know.
    const qreal wing = float(10 * k) / std::tan(65.0f);
    const qreal waist = float(10 * k) / std::tan(105.0f);
    // The wings sit 10k back from the tip and the notch sits 8k back. The shaft widens by the
    // waist 6k back, then narrows to the tail.
    const QPointF a = tip - 10 * k * u;
    const QPointF b = tip - 8 * k * u;
    *head = QPolygonF({tip, a - wing * n, b, a + wing * n});
    const QPointF d = tip - 6 * k * u;
    *shaft = QPolygonF({tip, d + waist * n, tail, d - waist * n});
}

void ArrowItem::paint(QPainter *painter)
{
    const QLineF line = paintedLine();
    if (line.length() > 1) {
        setupPainter(painter);
        // A fixed 3 px round pen rounds the polygons' edges. The line width acts only through the
        // scale in arrowShape.
        painter->setPen(QPen(m_color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(m_color);
        QPolygonF head;
        QPolygonF shaft;
        arrowShape(line, m_lineWidth, &head, &shaft);
        painter->drawPolygon(head);
        painter->drawPolygon(shaft);
    }
    AbstractGraphItem::paint(painter);
}

void ArrowItem::setLine(const QPointF &p1, const QPointF &p2)
{
    // The swap here matches paintedLine, so callers pass ends in tail-to-tip order.
    if (m_reverse)
        LineItem::setLine(p2, p1);
    else
        LineItem::setLine(p1, p2);
}

void ArrowItem::setReverse(bool reverse)
{
    m_reverse = reverse;
    update();
}

void ArrowItem::setTextItem(TextItem *text)
{
    m_textItem = text;
    // The handles change with the text link, so they are rebuilt at once.
    createKeyPosition();
    update();
}

void ArrowItem::createKeyPosition()
{
    // The tail belongs to the text; only the tip can be dragged.
    if (m_textItem)
        m_keyPositions = {m_localLine.p2()};
    else
        LineItem::createKeyPosition();
}

void ArrowItem::mouseMoveEvent(QMouseEvent *event)
{
    AbstractGraphItem::mouseMoveEvent(event);
    const QPoint c = scenePoint(event->localPos()).toPoint();
    // A grabbed end follows the cursor. Otherwise the whole line shifts by the cursor's step; for
    // example, from (10,10) to (14,7) it moves by (4,-3).
    if (m_pressedOnKey && m_endGrabbed) {
        setLine(m_line.p1(), c);
    } else if (m_pressedOnKey && m_startGrabbed) {
        const QPointF end = m_line.p2();
        clearLine();
        setLine(c, end);
    } else {
        // The release then records this whole-item drag for undo.
        m_moved = true;
        applyLine(m_line.translated(c - m_lastMousePoint));
    }
    emit positionChange();
    createKeyPosition();
    m_lastMousePoint = c;
}

void ArrowItem::keyPressEvent(QKeyEvent *event)
{
    AbstractGraphItem::keyPressEvent(event);
    // Reversed, the swapped arguments cancel setLine's own swap, so the stored line is re-applied
    // in its stored order.
    if (leftButtonDown() && m_line.p1() != m_line.p2()) {
        if (m_reverse)
            setLine(m_line.p2(), m_line.p1());
        else
            setLine(m_line.p1(), m_line.p2());
    }
}

void ArrowItem::keyReleaseEvent(QKeyEvent *event)
{
    AbstractGraphItem::keyReleaseEvent(event);
    // The stored fixed end stays, whether p1 or, when reversed, p2; the other end jumps to the
    // cursor.
    if (leftButtonDown() && m_line.p1() != m_line.p2())
        setLine(m_reverse ? m_line.p2() : m_line.p1(), cursorInScene());
}
