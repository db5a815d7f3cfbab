/*
 * Shared behaviour of every annotation shape: style state, drawing selection handles, hover-driven
 * handle detection, press acceptance, and undo records for moves and deletion. Hover finds the key
 * position under the cursor and turns it into m_hoveredKey, m_overKey and protected edge flags. A
 * press only takes the event under the Move tool or over a handle; subclass drags then read
 * m_pressedOnKey and set m_moved. Release turns m_moved into a MoveCommand from the press
 * position. Every key event is handed on ignored, so the window's shortcuts keep working while an
 * item has focus.
 */
#include "editor/items/abstractgraphitem.h"

#include "common/crosscursor.h"
#include "editor/commands/deletecommand.h"
#include "editor/commands/movecommand.h"
#include "editor/zpainterarea.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QUndoStack>

// m_paintScene is null when the parent is not a painter area; every use below checks it first.
// Hover events are on so cursors change before any press.
AbstractGraphItem::AbstractGraphItem(QQuickItem *paintScene)
    : QQuickPaintedItem(paintScene), m_paintScene(qobject_cast<ZPainterArea *>(paintScene))
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

// Handles show only on a selected item. The last key position is the body centre, drawn as a 9x9
// picture; the others are 10x10 circles spanning x-5..x+4. A cosmetic pen keeps the outline one
// pixel wide under any scaling.
void AbstractGraphItem::paint(QPainter *painter)
{
    if (!m_checked || m_keyPositions.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(QStringLiteral("#ffffff")));
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(QColor(QStringLiteral("#000000")));
    painter->setOpacity(0.6);
    const auto handle = [painter](const QPointF &k) {
        const int x = int(k.x());
        const int y = int(k.y());
        painter->drawEllipse(QRect(QPoint(x - 5, y - 5), QPoint(x + 4, y + 4)));
    };
    // A lone key position is a handle, not a centre.
    if (m_keyPositions.size() == 1) {
        handle(m_keyPositions.first());
    } else {
        for (int i = 0; i + 1 < m_keyPositions.size(); ++i)
            handle(m_keyPositions.at(i));
        const QPointF body = m_keyPositions.last();
        // Loaded once, on the first paint of any item.
        static const QImage centre(QStringLiteral(":/image/image/image/center_key_pos.png"));
        painter->drawImage(QRect(int(body.x() - 4), int(body.y() - 4), 9, 9), centre);
    }
    painter->restore();
}

void AbstractGraphItem::move(qreal, qreal) {}

void AbstractGraphItem::rebuildKeyPosition() {}

// The item box grows by the stroke plus 5 px of handle room on each side. Example: r =
// (10,20,-30,40), width 2, normalizes to (-20,20,30,40); half = 6, so the position is (-26,14) and
// the size is 42x52.
void AbstractGraphItem::setGeometry(const QRectF &r)
{
    const QRectF n = r.normalized();
    const int half = m_lineWidth / 2 + 5;
    setPosition(QPointF(n.x() - half, n.y() - half));
    setSize(QSizeF(n.width() + m_lineWidth + 10, n.height() + m_lineWidth + 10));
    storeGeometry();
}

// Snapshot of the box in the parent's coordinates, returned by geometry().
void AbstractGraphItem::storeGeometry()
{
    m_geometry = QRectF(x(), y(), width(), height());
}

void AbstractGraphItem::setCheck(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    // Focus follows selection, so arrow and Delete keys reach the selected item.
    setFocus(checked);
    // The item touched last goes on top.
    if (m_upToZ && m_paintScene)
        setZ(m_paintScene->getLastZ());
    update();
    emit checkChanged(checked);
}

void AbstractGraphItem::setCheckAlong(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    // Not raised: the companion's box would cover the other item and take its presses.
    update();
}

void AbstractGraphItem::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit colorChanged(color);
}

void AbstractGraphItem::setLineWidth(int width)
{
    if (m_lineWidth == width)
        return;
    // Repaint first, then let the subclass re-derive its box and handles; the base
    // rebuildKeyPosition does nothing.
    m_lineWidth = width;
    update();
    rebuildKeyPosition();
    emit lineWidthChanged(width);
}

void AbstractGraphItem::setSubstrate(bool substrate)
{
    if (m_substrate == substrate)
        return;
    // Unlike the other setters this emits no signal.
    m_substrate = substrate;
    update();
    rebuildKeyPosition();
}

void AbstractGraphItem::setupPainter(QPainter *painter) const
{
    painter->setPen(QPen(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // HighQualityAntialiasing is a deprecated alias of Antialiasing in Qt 5.15.
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The fill uses the stroke colour. Otherwise a transparent brush keeps closed shapes hollow.
    painter->setBrush(m_fill ? QBrush(m_color) : QBrush(Qt::transparent));
}

bool AbstractGraphItem::isMoveToolActive() const
{
    // Without a painter area this reports false, so the item acts as under a drawing tool.
    return m_paintScene && m_paintScene->isModuleSelect(QStringLiteral("Move"));
}

void AbstractGraphItem::hoverMoveEvent(QHoverEvent *event)
{
    const QPoint p = event->posF().toPoint();
    setCursor(crossCursor());
    // Cross cursor only for an item that has no parent.
    if (!parentItem())
        return;
    const bool moveTool = isMoveToolActive();
    // An unselected item under a drawing tool keeps the cross cursor so a new shape can start over
    // it.
    if (!m_checked && !moveTool)
        return;
    m_overKey = false;
    m_left = m_top = m_right = m_bottom = m_edgeOrBody = false;
    m_hoveredKey = QPointF();
    // Each handle is hit inside a 6x6 box, from k-3 to k+2. While a press is on a key,
    // m_hoveredKey stays cleared.
    for (const QPointF &k : qAsConst(m_keyPositions)) {
        const QRect box(int(k.x() - 3), int(k.y() - 3), 6, 6);
        if (box.contains(p)) {
            m_overKey = true;
            if (!m_pressedOnKey)
                m_hoveredKey = k;
        }
    }
    // With the Move tool, anywhere off a handle drags the whole item.
    if (!m_overKey) {
        if (moveTool)
            setCursor(Qt::SizeAllCursor);
        return;
    }
    if (!m_checked || m_keyPositions.isEmpty())
        return;

    // The hovered key is classed against the bounding box of all keys, after truncation to ints.
    // Example: for corners (0,0),(100,50) and centre (50,25), the point (50,25) is the body, (0,0)
    // is left+top, (100,0) is top+right and (50,0) is the top edge.
    int minX = int(m_keyPositions.first().x());
    int minY = int(m_keyPositions.first().y());
    int maxX = 0;
    int maxY = 0;
    for (const QPointF &k : qAsConst(m_keyPositions)) {
        minX = qMin(minX, int(k.x()));
        minY = qMin(minY, int(k.y()));
        maxX = qMax(maxX, int(k.x()));
        maxY = qMax(maxY, int(k.y()));
    }
    const int kx = int(m_hoveredKey.x());
    const int ky = int(m_hoveredKey.y());
    if (minX < kx && kx < maxX && minY < ky && ky < maxY) {
        setCursor(Qt::SizeAllCursor);
        m_edgeOrBody = true;
    } else if (ky == minY && kx == minX) {
        setCursor(Qt::SizeFDiagCursor);
        m_left = m_top = true;
    } else if (kx == maxX && ky == maxY) {
        setCursor(Qt::SizeFDiagCursor);
        m_right = m_bottom = true;
    } else if (ky == minY && kx == maxX) {
        setCursor(Qt::SizeBDiagCursor);
        m_top = m_right = true;
    } else if (kx == minX && ky == maxY) {
        setCursor(Qt::SizeBDiagCursor);
        m_left = m_bottom = true;
    } else if (minX < kx && kx < maxX) {
        setCursor(Qt::SizeVerCursor);
        m_top = ky == minY;
        m_bottom = ky != minY;
        m_edgeOrBody = true;
    } else if (minY < ky && ky < maxY) {
        setCursor(Qt::SizeHorCursor);
        m_left = kx == minX;
        m_right = kx != minX;
        m_edgeOrBody = true;
    }
}

void AbstractGraphItem::mousePressEvent(QMouseEvent *event)
{
    // The press position is kept so the release can record where a drag started.
    m_pressPosition = position();
    m_moved = false;
    if (!m_paintScene)
        return;
    const bool moveTool = isMoveToolActive();
    // A drawing tool starts a new shape over an item unless a handle is grabbed.
    if (!moveTool && !m_overKey) {
        // The ignored press passes on to the painter area beneath, which starts drawing.
        event->ignore();
        return;
    }
    // Under the Move tool a press makes this the only selected item.
    if (moveTool) {
        m_paintScene->uncheckAllItem();
        setCheck(true);
    }
    if (!m_hoveredKey.isNull())
        m_pressedOnKey = true;
}

// Only signals; subclasses do the actual dragging.
void AbstractGraphItem::mouseMoveEvent(QMouseEvent *)
{
    emit updated();
}

void AbstractGraphItem::mouseReleaseEvent(QMouseEvent *)
{
    m_pressedOnKey = false;
    // Only drags that set m_moved get an undo step; it carries the new and old positions.
    if (m_moved && m_paintScene)
        m_paintScene->undoStack()->push(new MoveCommand(this, position(), m_pressPosition));
    m_moved = false;
}

void AbstractGraphItem::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Space && !event->isAutoRepeat()) {
        // Auto-repeat is skipped, so holding space only sets the flag once.
        m_spaceHeld = true;
    } else if (key == Qt::Key_Delete) {
        // The item is hidden before the command is pushed, so it vanishes at once.
        setVisible(false);
        if (m_paintScene)
            m_paintScene->undoStack()->push(new DeleteCommand(this));
    } else if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right ||
               key == Qt::Key_Down) {
        // Shift moves 10 px per press, otherwise 1 px; for example, Shift+Left at x=40 calls
        // move(30, y).
        const int step = ZPainterArea::keyboardModifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
        const QPointF before = position();
        if (key == Qt::Key_Left)
            move(x() - step, y());
        else if (key == Qt::Key_Up)
            move(x(), y() - step);
        else if (key == Qt::Key_Right)
            move(x() + step, y());
        else
            move(x(), y() + step);
        // A MoveCommand is pushed for every arrow press, from the position before the nudge.
        if (m_paintScene)
            m_paintScene->undoStack()->push(new MoveCommand(this, position(), before));
    }
    // The window still sees every key: undo, accept and tool keys live there.
    event->ignore();
}

void AbstractGraphItem::keyReleaseEvent(QKeyEvent *event)
{
    // Only a real release clears the flag; auto-repeat releases arrive while the key is still
    // down.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        m_spaceHeld = false;
    event->ignore();
}
