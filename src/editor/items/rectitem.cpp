/*
 * Draws a rectangle whose shape lives in m_rect, in the parent's coordinates, where width or
 * height may be negative while a drag is under way; the item's own position and size are derived
 * from it with room for the outline and margin. A new rectangle is drawn out through resize, which
 * reads Shift and Space. An existing one is edited through the mouse handlers: press takes a
 * snapshot, dragBy reshapes or moves it by the grabbed handle, and release normalizes it and
 * pushes a RectChange. While an outline preview exists, placeShape feeds it the shape instead of
 * sizing the item, and most shape changes end by rebuilding the handles from the new size.
 */
#include "editor/items/rectitem.h"

#include "editor/commands/rectchange.h"
#include "editor/items/outlinepreview.h"
#include "editor/zpainterarea.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QUndoStack>

RectItem::RectItem(QQuickItem *paintScene) : AbstractGraphItem(paintScene)
{
    m_name = QStringLiteral("Rect");
}

// The painted rectangle in item coordinates, inset by half the line width plus 5 to sit inside the
// box setGeometry builds with the default margin: with line width 4 and a 100 wide shape the box
// is 114 wide and the outline spans 7 to 107.
QRect RectItem::shapeBox() const
{
    const QRectF n = m_rect.normalized();
    const int inset = m_lineWidth / 2 + 5;
    return QRect(inset, inset, int(n.width()), int(n.height()));
}

void RectItem::paint(QPainter *painter)
{
    setupPainter(painter);
    painter->drawRect(shapeBox());
    AbstractGraphItem::paint(painter);
}

void RectItem::setGeometry(const QRectF &r)
{
    // Normalizing keeps the item's size positive while m_rect still carries a mirrored drag: r
    // (50, 40, -100, 60) with line width 4 gives position (-57, 33) and size 114 x 74.
    const QRectF n = r.normalized();
    const int half = m_lineWidth / 2 + m_margin;
    setPosition(QPointF(n.x() - half, n.y() - half));
    setSize(
        QSizeF(n.width() + m_lineWidth + 2 * m_margin, n.height() + m_lineWidth + 2 * m_margin));
    storeGeometry();
}

void RectItem::placeBoxAround(const QRectF &r, int growth)
{
    const QRectF n = r.normalized();
    setPosition(QPointF(n.x() - growth, n.y() - growth));
    setSize(QSizeF(n.width() + 2 * growth, n.height() + 2 * growth));
    storeGeometry();
}

// With a preview the item keeps its empty size and unchanged position, so the shape is handed over
// in item coordinates and the item is not resized.
void RectItem::placeShape()
{
    if (m_preview) {
        m_preview->setShape(m_rect.translated(-position()), m_color, m_lineWidth, m_fill);
        return;
    }
    setGeometry(m_rect);
}

void RectItem::beginOutlinePreview()
{
    if (m_preview)
        return;
    m_preview = new OutlinePreview(this);
    // Empty until the preview ends, so it paints nothing meanwhile. The preview is a child:
    // it hides, shows and stacks with this item.
    setSize(QSizeF());
    placeShape();
}

void RectItem::endOutlinePreview()
{
    if (!m_preview)
        return;
    // The preview goes first so that placeShape below sizes the item again instead of feeding the
    // preview.
    delete m_preview;
    m_preview = nullptr;
    placeShape();
    createKeyPosition();
    update();
}

// Nine handles, truncated to whole pixels, in this order: top-left, top-middle, top-right,
// right-middle, bottom-right, bottom-middle, left-middle, bottom-left, centre; with w 114, h 74
// and margin 5 they run from (7, 7) to (109, 69), centre (57, 37).
void RectItem::createKeyPosition()
{
    const int m = m_margin;
    const qreal w = width();
    const qreal h = height();
    const auto at = [](qreal x, qreal y) { return QPointF(int(x), int(y)); };
    m_keyPositions = {at(m + 2, m + 2), at(w / 2, m + 2), at(w - m, m + 2),
                      at(w - m, h / 2), at(w - m, h - m), at(w / 2, h - m),
                      at(m + 2, h / 2), at(m + 2, h - m), at(w / 2, h / 2)};
}

void RectItem::rebuildKeyPosition()
{
    placeShape();
    createKeyPosition();
}

void RectItem::normalize()
{
    m_rect = m_rect.normalized();
}

// Space keeps the size and moves the shape so its far corner follows r's: m_rect (10, 10, 50, 30)
// and a far corner at (70, 45) give dx -10, dy -5 and the rect (20, 15, 50, 30); the anchor moves
// along so drawing goes on from there once Space is let go.
void RectItem::resize(const QRectF &r)
{
    const Qt::KeyboardModifiers modifiers = ZPainterArea::keyboardModifiers();
    const qreal x0 = m_rect.x();
    const qreal y0 = m_rect.y();
    const qreal w0 = m_rect.width();
    const qreal h0 = m_rect.height();
    if (m_spaceHeld) {
        const qreal dx = (x0 + w0) - (r.x() + r.width());
        const qreal dy = (y0 + h0) - (r.y() + r.height());
        m_rect = QRectF(int(x0 - dx), int(y0 - dy), int(w0), int(h0));
        m_anchor = m_rect.topLeft();
    } else if (modifiers.testFlag(Qt::ShiftModifier) && !m_moved) {
        QRectF s = r;
        // For a shape already started, the square runs from its top-left to r's far corner:
        // top-left (10, 10) and far corner (70, -20) give a 60 x -30 span, side 30 and the rect
        // (10, 10, 30, -30), the signs keeping the pointer's quadrant.
        if (w0 != 0 || h0 != 0) {
            const QPointF far(r.x() + r.width(), r.y() + r.height());
            s = QRectF(x0, y0, far.x() - x0, far.y() - y0);
        }
        const QRectF n = s.normalized();
        const int side = int(qMin(n.width(), n.height()));
        m_rect = QRectF(s.x(), s.y(), s.width() < 0 ? -side : side, s.height() < 0 ? -side : side);
    } else {
        // An unset (null) anchor is taken from r's top-left, and the shape then runs from that
        // fixed anchor to r's far corner.
        if (m_anchor.isNull())
            m_anchor = r.topLeft();
        m_rect = QRectF(m_anchor.x(), m_anchor.y(), r.x() + r.width() - m_anchor.x(),
                        r.y() + r.height() - m_anchor.y());
    }
    placeShape();
    createKeyPosition();
    update();
}

void RectItem::applyRect(const QRectF &r)
{
    // Clearing the anchor makes the next resize start a fresh one from its own rectangle.
    m_anchor = QPointF();
    m_rect = r;
    placeShape();
    createKeyPosition();
    update();
}

// The inverse of setGeometry for the default margin: box is the whole item, and the shape is inset
// by half the line width plus 5 on each side, so a box (0, 0, 114, 74) with line width 4 gives the
// shape (7, 7, 100, 60).
void RectItem::setRect(const QRectF &box)
{
    const QRectF n = box.normalized();
    const int w = m_lineWidth;
    m_rect =
        QRectF(n.x() + w / 2 + 5, n.y() + w / 2 + 5, n.width() - (w + 10), n.height() - (w + 10));
    setPosition(n.topLeft());
    setSize(n.size());
    storeGeometry();
    update();
    createKeyPosition();
}

void RectItem::move(qreal x, qreal y)
{
    if (QPointF(x, y) == position())
        return;
    const QPointF offset = QPointF(x, y) - position();
    setPosition(QPointF(x, y));
    // The shape moves with the box so both stay in step; the size is unchanged.
    m_rect.translate(offset);
    storeGeometry();
    createKeyPosition();
}

void RectItem::mousePressEvent(QMouseEvent *event)
{
    // The base class decides whether the press is taken; only a taken press resets the anchor and
    // keeps the undo snapshot.
    AbstractGraphItem::mousePressEvent(event);
    if (!event->isAccepted())
        return;
    m_anchor = QPointF();
    m_rectAtPress = m_rect;
    // Screen coordinates, because the item moves under the pointer during the drag and item
    // coordinates would shift with it.
    m_lastMousePoint = event->screenPos().toPoint();
}

// a and o are the last pointer position minus the current one, so positive values mean the pointer
// went left or up.
void RectItem::dragBy(int a, int o)
{
    qreal da = a;
    qreal db = o;
    const bool corner = !m_edgeOrBody && (m_left || m_top || m_right || m_bottom);
    // Shift on a corner derives the second axis from the aspect ratio: a 100 x 50 shape dragged 10
    // left at its top-left corner gets db 5 and becomes 110 x 55; on the top-right and bottom-left
    // corners the sign flips, since the shape grows while the pointer moves right or down there.
    if (corner && ZPainterArea::keyboardModifiers().testFlag(Qt::ShiftModifier) &&
        m_rect.width() != 0 && m_rect.height() != 0) {
        const bool antiDiagonal = (m_top && m_right) || (m_left && m_bottom);
        if (a != 0) {
            db = m_rect.height() / m_rect.width() * a;
            if (antiDiagonal)
                db = -db;
        } else {
            da = m_rect.width() / m_rect.height() * o;
            if (antiDiagonal)
                da = -da;
        }
    }
    const qreal x = m_rect.x();
    const qreal y = m_rect.y();
    const qreal w = m_rect.width();
    const qreal h = m_rect.height();
    QRectF next;
    if (m_top && m_left && !m_edgeOrBody)
        next = QRectF(x - da, y - db, w + da, h + db);
    else if (m_top && m_right && !m_edgeOrBody)
        next = QRectF(x, y - db, w - da, h + db);
    else if (m_bottom && m_right && !m_edgeOrBody)
        next = QRectF(x, y, w - da, h - db);
    else if (m_bottom && m_left && !m_edgeOrBody)
        next = QRectF(x - da, y, w + da, h - db);
    else if (m_top)
        next = QRectF(x, y - db, w, h + db);
    else if (m_bottom)
        next = QRectF(x, y, w, h - db);
    else if (m_right)
        next = QRectF(x, y, w - da, h);
    else if (m_left)
        next = QRectF(x - da, y, w + da, h);
    else {
        // A body drag moves box and shape by the same amount and returns early: the size is
        // unchanged, so the handles in item coordinates stay valid.
        setPosition(QPointF(this->x() - da, this->y() - db));
        m_rect = QRectF(int(x - da), int(y - db), int(w), int(h));
        storeGeometry();
        return;
    }
    m_rect = next;
    // m_rect may be mirrored here; setGeometry normalizes only the box, and the shape is
    // normalized on release.
    setGeometry(m_rect);
    createKeyPosition();
}

void RectItem::mouseMoveEvent(QMouseEvent *event)
{
    AbstractGraphItem::mouseMoveEvent(event);
    m_moved = true;
    const QPoint pointer = event->screenPos().toPoint();
    dragBy(m_lastMousePoint.x() - pointer.x(), m_lastMousePoint.y() - pointer.y());
    m_lastMousePoint = pointer;
    update();
}

void RectItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Normalized before recording so undo and redo store a positive rectangle; RectChange takes
    // the new shape first and the snapshot from the press second.
    normalize();
    if (m_moved && paintScene())
        paintScene()->undoStack()->push(new RectChange(this, m_rect, m_rectAtPress));
    m_moved = false;
    AbstractGraphItem::mouseReleaseEvent(event);
    placeShape();
    createKeyPosition();
    update();
}

void RectItem::keyPressEvent(QKeyEvent *event)
{
    AbstractGraphItem::keyPressEvent(event);
    // While the left button is held, pressing Shift or Space reshapes at once, without waiting for
    // the pointer to move.
    if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton))
        resize(m_rect);
}

void RectItem::keyReleaseEvent(QKeyEvent *event)
{
    AbstractGraphItem::keyReleaseEvent(event);
    if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) {
        // The cursor is mapped from global into the parent's coordinates, those of m_rect, and the
        // shape is spanned again from its top-left to the pointer.
        const QPointF c = mapToItem(parentItem(), mapFromGlobal(QCursor::pos()));
        resize(QRectF(m_rect.x(), m_rect.y(), c.x() - m_rect.x(), c.y() - m_rect.y()));
    }
}
