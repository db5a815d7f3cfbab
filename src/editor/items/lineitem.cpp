/*
 * Keeps a line in painter-area coordinates (m_line) and a copy relative to the item (m_localLine),
 * with the item sized to the line's box plus a margin. Drawing and end-handle drags go through
 * setLine(), which applies Space moving and Shift snapping, then placeLine() refits the box; body
 * drags and move() shift item and scene line together and leave the local line alone. An end drag
 * that changed the line is pushed to the undo stack on release.
 */
#include "editor/items/lineitem.h"

#include "editor/commands/linechange.h"
#include "editor/zpainterarea.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QUndoStack>

namespace {

const int kLineMargin = 45;

bool hasLength(const QLineF &line)
{
    return line.p1() != line.p2();
}

} // namespace

LineItem::LineItem(QQuickItem *paintScene) : AbstractGraphItem(paintScene)
{
    m_name = QStringLiteral("Line");
}

void LineItem::paint(QPainter *painter)
{
    setupPainter(painter);
    painter->drawLine(m_localLine);
    AbstractGraphItem::paint(painter);
}

void LineItem::setLine(const QPointF &p1, const QPointF &p2)
{
    const bool started = hasLength(m_line);
    const QPointF start = started ? m_line.p1() : p1;
    QPointF end = p2;
    // Space drags a line that is there; a line that has none yet starts at p1.
    if (m_spaceHeld && started) {
        // Both ends shift by how far p2 moved, so the line slides unchanged; m_moved then keeps
        // Shift from snapping it.
        const QPointF d = m_line.p2() - p2;
        m_line = QLineF(start - d, p2);
        m_moved = true;
        placeLine();
        return;
    }
    if (ZPainterArea::keyboardModifiers().testFlag(Qt::ShiftModifier) && !m_moved) {
        const QPointF s = start;
        // Within 40 pixels of the start's height the end goes horizontal, so (0,0) to (200,30)
        // becomes (200,0); within 40 of its x it goes vertical; otherwise it goes to 45 degrees,
        // (100,80) becoming (100,100) and (100,-80) becoming (100,-100).
        if (s.x() != end.x() && end.y() - 40 < s.y() && s.y() < end.y() + 40) {
            end.setY(s.y());
        } else if (end.x() - 40 < s.x() && s.x() < end.x() + 40 && s.y() != end.y()) {
            end.setX(s.x());
        } else {
            const qreal dx = end.x() - s.x();
            const bool falling = (end.x() > s.x()) == (end.y() > s.y());
            end.setY(falling ? s.y() + dx : s.y() - dx);
        }
    }
    m_line = QLineF(start, end);
    placeLine();
}

void LineItem::applyLine(const QLineF &line)
{
    m_line = line;
    placeLine();
}

void LineItem::clearLine()
{
    m_line = QLineF();
}

void LineItem::placeLine()
{
    const QRectF box = QRectF(m_line.p1(), m_line.p2()).normalized();
    // The line (100,100)-(200,150) gives the item position (55,55), size 190 by 140, and the local
    // line (45,45)-(145,95).
    setPosition(QPointF(box.left() - kLineMargin, box.top() - kLineMargin));
    setSize(QSizeF(box.width() + 2 * kLineMargin, box.height() + 2 * kLineMargin));
    storeGeometry();
    m_localLine = m_line.translated(-position());
    createKeyPosition();
    update();
    m_lastMousePoint = QPoint(int(m_line.p2().x()), int(m_line.p2().y()));
}

void LineItem::createKeyPosition()
{
    m_keyPositions = {m_localLine.p1(), m_localLine.p2(), m_localLine.center()};
}

void LineItem::rebuildKeyPosition()
{
    createKeyPosition();
    update();
}

void LineItem::move(qreal x, qreal y)
{
    if (QPointF(x, y) == position())
        return;
    const QPointF offset = QPointF(x, y) - position();
    setPosition(QPointF(x, y));
    storeGeometry();
    m_line.translate(offset);
    createKeyPosition();
}

void LineItem::setRect(const QRectF &box)
{
    // Both ends scale by the width ratio alone, so the line keeps its angle; a zero-width item
    // leaves it unscaled.
    const qreal factor = width() > 0 ? box.width() / width() : 1.0;
    setPosition(box.topLeft());
    setSize(box.size());
    storeGeometry();
    m_localLine = QLineF(m_localLine.p1() * factor, m_localLine.p2() * factor);
    m_line = m_localLine.translated(box.topLeft());
    update();
    createKeyPosition();
}

QPointF LineItem::scenePoint(const QPointF &local) const
{
    return parentItem() ? mapToItem(parentItem(), local) : local + position();
}

QPointF LineItem::cursorInScene() const
{
    return scenePoint(mapFromGlobal(QCursor::pos()));
}

bool LineItem::leftButtonDown() const
{
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

void LineItem::mousePressEvent(QMouseEvent *event)
{
    AbstractGraphItem::mousePressEvent(event);
    if (!event->isAccepted())
        return;
    m_lineAtPress = m_line;
    m_moved = false;
    // The end is tested first, so when both ends sit on the same point a press there takes the
    // end.
    if (m_hoveredKey == m_localLine.p2())
        m_endGrabbed = true;
    else if (m_hoveredKey == m_localLine.p1())
        m_startGrabbed = true;
    m_lastMousePoint = scenePoint(event->localPos()).toPoint();
}

void LineItem::mouseMoveEvent(QMouseEvent *event)
{
    AbstractGraphItem::mouseMoveEvent(event);
    const QPoint c = scenePoint(event->localPos()).toPoint();
    if (m_pressedOnKey && m_endGrabbed) {
        setLine(m_line.p1(), c);
    } else if (m_pressedOnKey && m_startGrabbed) {
        const QPointF end = m_line.p2();
        // Clearing the line makes setLine() take c as the new start instead of keeping the old
        // one.
        clearLine();
        setLine(c, end);
    } else {
        const QPoint d = c - m_lastMousePoint;
        setPosition(position() + d);
        storeGeometry();
        m_line.translate(d);
        m_moved = true;
    }
    createKeyPosition();
    m_lastMousePoint = c;
}

void LineItem::mouseReleaseEvent(QMouseEvent *event)
{
    AbstractGraphItem::mouseReleaseEvent(event);
    // Only end drags are recorded here, and only when the line differs from the one at press.
    if ((m_endGrabbed || m_startGrabbed) && m_line != m_lineAtPress && paintScene())
        paintScene()->undoStack()->push(new LineChange(this, m_line, m_lineAtPress));
    m_endGrabbed = m_startGrabbed = false;
    m_moved = false;
}

void LineItem::keyPressEvent(QKeyEvent *event)
{
    AbstractGraphItem::keyPressEvent(event);
    // Reapplies the keys at once, without waiting for the pointer to move, so pressing Shift snaps
    // the current end.
    if (leftButtonDown() && hasLength(m_line))
        setLine(m_line.p1(), m_line.p2());
}

void LineItem::keyReleaseEvent(QKeyEvent *event)
{
    AbstractGraphItem::keyReleaseEvent(event);
    // The end is taken again from the pointer, so letting Shift go drops the snap.
    if (leftButtonDown() && hasLength(m_line))
        setLine(m_line.p1(), cursorInScene());
}
