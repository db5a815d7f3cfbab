/*
 * Implements the selection overlay item. Hover and mouse events move the crosshair (m_gx, m_gy)
 * and draw, resize or move m_rubberRect. Most changes end in signalRegionChange or repaint.
 * repaint asks computeLayers for the dimming and guide rectangles and schedules a frame only when
 * they differ from the cached m_layers; updatePaintNode then turns that list into rectangle nodes,
 * and paint fills the same list with a painter. The flags m_isPress, m_firstDraw and
 * m_selectionDone pick the phase: crosshair only, drawing, or finished selection. A press opens a
 * phase, moves reshape the rectangle, and the release settles it and emits selectComplete.
 */
#include "capture/surfaceselector.h"

#include "common/crosscursor.h"
#include "common/tracecategories.h"

#include <QPainter>
#include <QPixmap>
#include <QQuickWindow>
#include <QSGRectangleNode>

#include <cmath>

namespace {

// Translucent tint laid over everything outside the selection; dimmingColor hands it out so the
// window can show the same tint before its first frame.
const QColor kDimming(0x14, 0x15, 0x17, 0x6c);
// Translucent colour of the crosshair and edge guide lines, which are drawn over the dimming.
const QColor kGuide(0xff, 0xff, 0xff, 0x33);

QPointF rounded(const QPointF &point)
{
    // qRound rounds halves up, so (2.5, -2.5) becomes (3, -2).
    return QPointF(qRound(point.x()), qRound(point.y()));
}

// Edges are truncated toward zero, as the scenes' integer properties are.
int truncated(qreal value)
{
    // So 10.9 gives 10 and -10.9 gives -10.
    return static_cast<int>(value);
}

// Closed test, so a point on any edge counts as inside: (10, 10) is inside a rectangle from (10,
// 10) to (20, 20). Needs a normalized rectangle, since left must not exceed right.
bool insideWithEdges(const QRectF &normalized, const QPointF &point)
{
    return point.x() >= normalized.left() && point.x() <= normalized.right() &&
           point.y() >= normalized.top() && point.y() <= normalized.bottom();
}

} // namespace

SurfaceSelector::SurfaceSelector(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_crossCursor(crossCursor())
{
    // SurfaceWidget::selector finds this item by this object name.
    setObjectName(QStringLiteral("SurfaceSelector"));
    // Without ItemHasContents the scene graph never calls updatePaintNode.
    setFlag(ItemHasContents);
    setClip(true);
    setAntialiasing(false);
    setAcceptedMouseButtons(Qt::AllButtons);
    // Hover events are what move the crosshair before any button is pressed.
    setAcceptHoverEvents(true);
    setCursor(m_crossCursor);
    // Starts the crosshair at the pointer's global screen position, because no hover event has
    // arrived yet.
    const QPoint pointer = QCursor::pos();
    m_gx = pointer.x();
    m_gy = pointer.y();
}

int SurfaceSelector::rubberRectLeft() const
{
    return truncated(rubberRect().left());
}

int SurfaceSelector::rubberRectRight() const
{
    const QRectF n = rubberRect();
    // The far edge is left plus width, truncated after the sum: left 10.5 and width 20.75 give 31.
    return truncated(n.left() + n.width());
}

int SurfaceSelector::rubberRectTop() const
{
    return truncated(rubberRect().top());
}

int SurfaceSelector::rubberRectBottom() const
{
    const QRectF n = rubberRect();
    return truncated(n.top() + n.height());
}

int SurfaceSelector::gRubberRectLeft() const
{
    // Edges of m_gRect, the rectangle last passed to setGRect. It is normalized so that left never
    // exceeds right.
    return truncated(m_gRect.normalized().left());
}

int SurfaceSelector::gRubberRectRight() const
{
    const QRectF n = m_gRect.normalized();
    return truncated(n.left() + n.width());
}

int SurfaceSelector::gRubberRectTop() const
{
    return truncated(m_gRect.normalized().top());
}

int SurfaceSelector::gRubberRectBottom() const
{
    const QRectF n = m_gRect.normalized();
    return truncated(n.top() + n.height());
}

void SurfaceSelector::setFullScreen(bool value)
{
    // An equal value returns early, so there is no signal and no reselection.
    if (m_fullScreen == value)
        return;
    m_fullScreen = value;
    emit fullScreenChanged(value);
    // The window may have its size already (a prepared window always has): select now
    // rather than wait for a size change that will not come.
    if (value && width() > 0 && height() > 0)
        checkProperties();
}

void SurfaceSelector::setFirstDraw(bool value)
{
    if (m_firstDraw == value)
        return;
    m_firstDraw = value;
    emit firstDrawChanged(value);
    // computeLayers reads m_firstDraw, so the layers may change.
    repaint();
}

void SurfaceSelector::setMaxSelectWidth(int value)
{
    // A value of -1, or any negative value, means no limit, because bounded and resizeEdges check
    // for >= 0. A change does not reshape a region that already exists.
    if (m_maxSelectWidth == value)
        return;
    m_maxSelectWidth = value;
    emit maxSelectWidthChanged(value);
}

void SurfaceSelector::setMaxSelectHeight(int value)
{
    if (m_maxSelectHeight == value)
        return;
    m_maxSelectHeight = value;
    emit maxSelectHeightChanged(value);
}

void SurfaceSelector::setScreenIndex(int value)
{
    // Emits even when the value is unchanged.
    m_screenIndex = value;
    emit screenIndexChanged(value);
}

void SurfaceSelector::setIsShowMagnified(bool value)
{
    if (m_isShowMagnified == value)
        return;
    m_isShowMagnified = value;
    emit isShowMagnifiedChanged();
}

void SurfaceSelector::setRubberRect(const QRectF &rect)
{
    // Takes a finished selection from code. It stores the rectangle normalized, skips the size
    // limits, clears the press and ends in the done phase with the toolbar shown, as a release
    // would. The region signals go out before selectComplete, so its listeners see the new
    // rectangle.
    qCDebug(lcCapture) << Q_FUNC_INFO << rect;
    m_rubberRect = rect.normalized();
    m_isPress = false;
    m_firstDraw = false;
    m_selectionDone = true;
    m_showToolBar = true;
    emit showToolBarChanged(true);
    signalRegionChange();
    emit firstDrawChanged(false);
    emit isPressChanged(false);
    emit selectComplete();
    repaint();
}

void SurfaceSelector::moveRubber(int x, int y)
{
    const QRectF r = m_rubberRect;
    // Keeps the size and moves the top-left corner to (x, y). The far corner is truncated after
    // the addition: x 5 with width 10.6 gives right 15, so the width becomes 10.
    m_rubberRect =
        QRectF(QPointF(x, y), QPointF(truncated(x + r.width()), truncated(y + r.height())));
    signalRegionChange();
}

void SurfaceSelector::expandToFullScreen()
{
    // Covers the whole item. The phase flags are left as they are.
    m_rubberRect = QRectF(0, 0, width(), height());
    signalRegionChange();
}

void SurfaceSelector::collapseFromFullScreen()
{
    qCDebug(lcCapture) << Q_FUNC_INFO;
    // Returns to the crosshair phase with an empty region. m_isPress is left unchanged.
    m_firstDraw = true;
    emit firstDrawChanged(true);
    m_selectionDone = false;
    m_showToolBar = false;
    emit showToolBarChanged(false);
    m_edgeMode = false;
    // The last edge cursor would otherwise stay while the crosshair is back.
    setCursor(m_crossCursor);
    m_rubberRect = QRectF(0, 0, 0, 0);
    signalRegionChange();
}

QPoint SurfaceSelector::loupePosition(int right, int bottom, int gx, int gy, int frameWidth,
                                      int frameHeight, int areaWidth, int areaHeight)
{
    const auto place = [](int anchor, int frame, int area) {
        // Example with right 0, so the pointer gx is the anchor: anchor 1900, frame 100 and area
        // 1920 give 1910 + 100 > 1920, so the frame goes to 1900 - 100 - 10 = 1790.
        int at = anchor + 10;
        if (at + frame > area)
            at = anchor - frame - 10;
        // When the frame is larger than the area, the upper bound becomes 0 and the frame sits at
        // 0.
        return qBound(0, at, qMax(0, area - frame));
    };
    return QPoint(place(right == 0 ? gx : right, frameWidth, areaWidth),
                  place(bottom == 0 ? gy : bottom, frameHeight, areaHeight));
}

QPoint SurfaceSelector::toolBarPosition(const QRectF &selection, const QSizeF &toolBar,
                                        const QSizeF &scene)
{
    const int left = qRound(selection.left());
    const int top = qRound(selection.top());
    const int right = qRound(selection.right());
    const int bottom = qRound(selection.bottom());
    const int w = qRound(toolBar.width());
    const int h = qRound(toolBar.height());
    const int sceneWidth = qRound(scene.width());
    const int sceneHeight = qRound(scene.height());

    // Default: the toolbar's right edge lines up with the selection's right edge, 11 below the
    // selection. A selection spanning 100..400 by 100..300 with a 200x40 toolbar gives (200, 311).
    QPoint at(right - w, bottom + 11);
    // The margin is 10 on the left and 30 on the right. The right rule runs second, so it wins
    // when both apply.
    if (at.x() <= 10)
        at.setX(10);
    if (at.x() + w >= sceneWidth - 30)
        at.setX(sceneWidth - w - 30);
    // The toolbar would cross the 30-unit bottom margin. It tries right of the selection, then
    // left, both aligned to the selection's bottom. Next it tries above, at the selection's left,
    // and otherwise the scene's bottom-right corner.
    if (at.y() + h >= sceneHeight - 30) {
        if (sceneWidth - right - 10 > w)
            at = QPoint(right + 10, bottom - h);
        else if (left - 10 > w)
            at = QPoint(left - w - 10, bottom - h);
        else if (top > h)
            at = QPoint(left + 10, top - h - 3);
        else
            at = QPoint(sceneWidth - w - 10, sceneHeight - h - 10);
    }
    // On a screen narrower than the rules assume, keep the whole toolbar reachable.
    at.setX(qBound(0, at.x(), qMax(0, sceneWidth - w)));
    at.setY(qBound(0, at.y(), qMax(0, sceneHeight - h)));
    return at;
}

void SurfaceSelector::checkProperties()
{
    // Acts only in full-screen mode. It selects the whole item and enters the done phase like
    // setRubberRect, but emits neither selectComplete nor isPressChanged.
    if (!m_fullScreen)
        return;
    m_rubberRect = QRectF(0, 0, width(), height());
    m_firstDraw = false;
    m_selectionDone = true;
    m_showToolBar = true;
    emit showToolBarChanged(true);
    signalRegionChange();
    emit firstDrawChanged(false);
}

void SurfaceSelector::setX(int x)
{
    // In the done phase the crosshair is not part of the layers, so repaint schedules no frame
    // there.
    m_gx = x;
    repaint();
}

void SurfaceSelector::setY(int y)
{
    m_gy = y;
    repaint();
}

void SurfaceSelector::setGRect(const QRectF &global, const QRectF &local)
{
    // Puts this display into the drawing phase by setting m_isPress and m_firstDraw, so
    // computeLayers draws bands around local. The edge signals use the rectangles as passed: x
    // 10.5 with width 20 gives left 10 and right 30.
    m_gRect = global;
    m_rubberRect = local;
    m_isPress = true;
    m_firstDraw = true;
    emit rubberRectChanged(local);
    emit gRubberRectLeftChanged(truncated(global.x()));
    emit gRubberRectRightChanged(truncated(global.x() + global.width()));
    emit gRubberRectTopChanged(truncated(global.y()));
    emit gRubberRectBottomChanged(truncated(global.y() + global.height()));
    emit rubberRectLeftChanged(truncated(local.x()));
    emit rubberRectRightChanged(truncated(local.x() + local.width()));
    emit rubberRectTopChanged(truncated(local.y()));
    emit rubberRectBottomChanged(truncated(local.y() + local.height()));
    repaint();
}

bool SurfaceSelector::contains(const QPointF &point) const
{
    if (!QRectF(0, 0, width(), height()).contains(point))
        return false;
    // Only a 0 by 0 region counts as no selection. A region with one zero side still lets presses
    // on it pass through.
    if (m_rubberRect.width() == 0 && m_rubberRect.height() == 0)
        return true;
    return !insideWithEdges(m_rubberRect.normalized(), point);
}

SurfaceSelector::Layers SurfaceSelector::computeLayers() const
{
    // Depends only on size, rectangle, pointer and phase flags. repaint's change check, paint and
    // updatePaintNode all use it, so they draw the same thing.
    Layers layers;
    const qreal w = width();
    const qreal h = height();
    // Before the item has a size both lists stay empty.
    if (w <= 0 || h <= 0)
        return layers;

    const QRectF item(0, 0, w, h);
    const QRectF n = m_rubberRect.normalized();
    // The crosshair is one device pixel wide, the edge lines one item unit.
    const qreal hairline = window() ? 1 / window()->effectiveDevicePixelRatio() : 1;

    // Drops rectangles whose size is zero or negative and clips the rest to the item. The right
    // and bottom bands rely on this, because they reach w or h past the selection and are cut back
    // here.
    auto add = [&item](QVector<QRectF> &list, const QRectF &rect) {
        if (rect.width() <= 0 || rect.height() <= 0)
            return;
        const QRectF clipped = rect & item;
        if (!clipped.isEmpty())
            list << clipped;
    };
    // Four bands around the normalized selection: full-width top and bottom bands, plus left and
    // right strips at the selection's height, so no area is dimmed twice.
    auto bands = [&] {
        add(layers.dimming, QRectF(0, 0, w, n.top()));
        add(layers.dimming, QRectF(0, n.top(), n.left(), n.height()));
        add(layers.dimming, QRectF(n.right(), n.top(), w, n.height()));
        add(layers.dimming, QRectF(0, n.bottom(), w, h));
    };
    // One vertical and one horizontal full-length line through (x, y), each the given width thick.
    auto lines = [&](qreal x, qreal y, qreal width) {
        add(layers.guides, QRectF(x, 0, width, h));
        add(layers.guides, QRectF(0, y, w, width));
    };

    // Drawing phase. The crosshair follows the pointer and, once the region has a size, guides
    // also cross at m_rubberRect's x and y. During an up-left drag that point is the anchor, not
    // the top-left.
    if (m_isPress && m_firstDraw) {
        bands();
        lines(m_gx, m_gy, hairline);
        if (m_rubberRect.width() != 0 || m_rubberRect.height() != 0)
            lines(m_rubberRect.x(), m_rubberRect.y(), 1);
    } else if (!m_selectionDone) {
        add(layers.dimming, item);
        lines(m_gx, m_gy, hairline);
    } else {
        // Done phase: guides run along both corner lines of the selection. The far pair is
        // truncated as in the rubberRectRight and rubberRectBottom getters.
        bands();
        lines(m_rubberRect.x(), m_rubberRect.y(), 1);
        lines(truncated(n.left() + n.width()), truncated(n.top() + n.height()), 1);
    }
    return layers;
}

QColor SurfaceSelector::dimmingColor()
{
    return kDimming;
}

void SurfaceSelector::paint(QPainter *painter)
{
    // Same rectangles in the same order as updatePaintNode: guides after dimming, so they lie on
    // top.
    const Layers layers = computeLayers();
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF &rect : layers.dimming)
        painter->fillRect(rect, kDimming);
    for (const QRectF &rect : layers.guides)
        painter->fillRect(rect, kGuide);
}

QSGNode *SurfaceSelector::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    // Reuses the previous tree. The child list is trimmed or grown to exactly one rectangle node
    // per layer rectangle, and a node's rect or colour is rewritten only where it differs.
    const Layers layers = computeLayers();
    QSGNode *root = oldNode ? oldNode : new QSGNode;

    const int wanted = layers.dimming.size() + layers.guides.size();
    // removeChildNode does not free the node, so it is deleted here. Surplus nodes come off the
    // end.
    while (root->childCount() > wanted) {
        QSGNode *last = root->lastChild();
        root->removeChildNode(last);
        delete last;
    }
    while (root->childCount() < wanted)
        root->appendChildNode(window()->createRectangleNode());

    // Children in drawing order: the dimming bands, then the guide lines over them.
    QSGNode *child = root->firstChild();
    // Each call advances child by one node, so the calls must follow the dimming-then-guides
    // order.
    auto place = [&child](const QRectF &rect, const QColor &color) {
        auto *node = static_cast<QSGRectangleNode *>(child);
        if (node->rect() != rect)
            node->setRect(rect);
        if (node->color() != color)
            node->setColor(color);
        child = child->nextSibling();
    };
    for (const QRectF &rect : layers.dimming)
        place(rect, kDimming);
    for (const QRectF &rect : layers.guides)
        place(rect, kGuide);
    return root;
}

void SurfaceSelector::repaint()
{
    Layers layers = computeLayers();
    // A hover that leaves the layers as they were, such as one in the done phase, schedules no
    // frame.
    if (layers == m_layers)
        return;
    m_layers = std::move(layers);
    // Names the base QQuickItem::update, because QQuickPaintedItem declares its own update
    // overload, which hides it.
    QQuickItem::update();
}

void SurfaceSelector::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    // The size bounds the bands and the lines, so the layers are recomputed.
    repaint();
}

void SurfaceSelector::signalRegionChange()
{
    // Sends the stored rectangle and its four truncated edges without normalizing. During an
    // up-left drag the right value is therefore less than the left value until mouseReleaseEvent
    // normalizes the rectangle.
    const QRectF r = m_rubberRect;
    emit rubberRectChanged(r);
    emit rubberRectLeftChanged(truncated(r.x()));
    emit rubberRectRightChanged(truncated(r.x() + r.width()));
    emit rubberRectTopChanged(truncated(r.y()));
    emit rubberRectBottomChanged(truncated(r.y() + r.height()));
    repaint();
}

void SurfaceSelector::setPointer(const QPointF &point)
{
    // Truncates each coordinate and emits gxChanged or gyChanged only for a coordinate that
    // changed. No repaint is done here; callers repaint or signal afterwards.
    const int x = truncated(point.x());
    const int y = truncated(point.y());
    if (x != m_gx) {
        m_gx = x;
        emit gxChanged(x);
    }
    if (y != m_gy) {
        m_gy = y;
        emit gyChanged(y);
    }
}

void SurfaceSelector::hoverEnterEvent(QHoverEvent *event)
{
    hover(event->posF(), event);
}

void SurfaceSelector::hoverMoveEvent(QHoverEvent *event)
{
    hover(event->posF(), event);
}

void SurfaceSelector::hover(const QPointF &position, QHoverEvent *event)
{
    // Rounded first, so the inside test and the crosshair both use whole units.
    const QPointF point = rounded(position);
    // While nothing is finished, hovering only moves the crosshair.
    if (m_firstDraw) {
        setPointer(point);
        repaint();
        return;
    }
    // Inside or on the selection the crosshair cursor returns and the event is ignored, so items
    // below see the hover.
    if (insideWithEdges(m_rubberRect.normalized(), point)) {
        m_edgeMode = false;
        setCursor(m_crossCursor);
        event->ignore();
        repaint();
        return;
    }
    // Outside the selection, hovering turns on edge mode and picks a resize cursor.
    m_edgeMode = true;
    updateEdgeFlags(point);
    repaint();
}

void SurfaceSelector::updateEdgeFlags(const QPointF &point)
{
    const QRectF n = m_rubberRect.normalized();
    // Above the selection sets m_top and below sets m_bottom; left and right work the same way.
    // Selection 100..400 by 100..300 with point (50, 350) sets m_bottom and m_left, a corner,
    // which gets the SizeBDiagCursor.
    m_top = n.top() > point.y();
    m_bottom = !m_top && point.y() > n.top() + n.height();
    m_left = n.left() > point.x();
    m_right = !m_left && point.x() > n.left() + n.width();
    m_corner = (m_top || m_bottom) && (m_left || m_right);

    Qt::CursorShape shape = Qt::CrossCursor;
    if (m_corner)
        shape =
            (m_top && m_left) || (m_bottom && m_right) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    else if (m_top || m_bottom)
        shape = Qt::SizeVerCursor;
    else if (m_left || m_right)
        shape = Qt::SizeHorCursor;

    // The crosshair is always the custom m_crossCursor. Other shapes are set only when the shape
    // changes.
    if (shape == Qt::CrossCursor)
        setCursor(m_crossCursor);
    else if (cursor().shape() != shape)
        setCursor(QCursor(shape));
}

void SurfaceSelector::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = rounded(event->localPos());
    const bool hasRegion = m_rubberRect.width() != 0 || m_rubberRect.height() != 0;
    // The painter area below owns presses inside the region; taking the press without its
    // release would leave the item pressed.
    if (hasRegion && insideWithEdges(m_rubberRect.normalized(), point)) {
        // Ignoring the press leaves it, and its release, to the item below.
        event->ignore();
        return;
    }
    // The press point is both the drawing anchor and the first reference for edge deltas.
    m_isPress = true;
    emit isPressChanged(true);
    m_pressPoint = point;
    m_lastPoint = point;
    // A press outside a selection resizes it, whether or not a hover came first.
    if (m_selectionDone) {
        m_edgeMode = true;
        updateEdgeFlags(point);
    }
    repaint();
}

void SurfaceSelector::mouseMoveEvent(QMouseEvent *event)
{
    // Moves without an accepted press belong to other items.
    if (!m_isPress) {
        event->ignore();
        return;
    }
    const QPointF point = rounded(event->localPos());
    setPointer(point);

    // Order of precedence: Space-move, then drawing, then edge resize, then pass-through. Every
    // branch, including the ignored one, falls through to gRectChanged and signalRegionChange.
    if (m_moving) {
        // The pointer becomes the far corner: a 200x100 rectangle with the pointer at (500, 400)
        // gets its top-left at (300, 300).
        const qreal left = m_gx - m_rubberRect.width();
        const qreal top = m_gy - m_rubberRect.height();
        m_rubberRect.moveTopLeft(QPointF(left, top));
        // Drawing goes on from the moved anchor once Space is released.
        m_pressPoint = QPointF(qRound(left), qRound(top));
        m_lastPoint = m_pressPoint;
    } else if (!m_selectionDone) {
        // Spans from the anchor to the pointer, with a negative size for an up or left drag,
        // capped by bounded. It is normalized only at release.
        m_rubberRect = bounded(QRectF(
            m_pressPoint, QSizeF(point.x() - m_pressPoint.x(), point.y() - m_pressPoint.y())));
        qCDebug(lcCapture) << "change m_rubberRect *1" << m_rubberRect;
    } else if (m_edgeMode) {
        resizeEdges(point);
        m_lastPoint = point;
    } else if (insideWithEdges(m_rubberRect.normalized(), point)) {
        event->ignore();
    }

    emit gRectChanged(m_rubberRect);
    signalRegionChange();
}

void SurfaceSelector::resizeEdges(const QPointF &point)
{
    // The last point minus the current one, so subtracting moves each flagged edge with the
    // pointer: last x 50 and x now 40 give dx 10, and a flagged left edge at 100 moves to 90.
    const qreal dx = m_lastPoint.x() - point.x();
    const qreal dy = m_lastPoint.y() - point.y();
    qreal left = m_rubberRect.x();
    qreal top = m_rubberRect.y();
    qreal right = m_rubberRect.x() + m_rubberRect.width();
    qreal bottom = m_rubberRect.y() + m_rubberRect.height();
    if (m_left)
        left = truncated(left - dx);
    if (m_right)
        right = truncated(right - dx);
    if (m_top)
        top = truncated(top - dy);
    if (m_bottom)
        bottom = truncated(bottom - dy);

    // A limit holds the moved edge back; the fixed edge stays where it is.
    if (m_maxSelectWidth >= 0 && std::abs(right - left) > m_maxSelectWidth) {
        if (m_left)
            left = right - std::copysign(qreal(m_maxSelectWidth), right - left);
        else
            right = left + std::copysign(qreal(m_maxSelectWidth), right - left);
    }
    if (m_maxSelectHeight >= 0 && std::abs(bottom - top) > m_maxSelectHeight) {
        if (m_top)
            top = bottom - std::copysign(qreal(m_maxSelectHeight), bottom - top);
        else
            bottom = top + std::copysign(qreal(m_maxSelectHeight), bottom - top);
    }
    // An edge dragged past its opposite leaves a negative size here. rubberRect() normalizes it,
    // and so does mouseReleaseEvent.
    m_rubberRect = QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF SurfaceSelector::bounded(const QRectF &drawn) const
{
    // Caps each side's magnitude and keeps its sign, so the anchor stays put: width -500 with
    // limit 300 becomes -300.
    QRectF rect = drawn;
    if (m_maxSelectWidth >= 0 && std::abs(rect.width()) > m_maxSelectWidth)
        rect.setWidth(std::copysign(qreal(m_maxSelectWidth), rect.width()));
    if (m_maxSelectHeight >= 0 && std::abs(rect.height()) > m_maxSelectHeight)
        rect.setHeight(std::copysign(qreal(m_maxSelectHeight), rect.height()));
    return rect;
}

void SurfaceSelector::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_isPress) {
        event->ignore();
        return;
    }
    m_edgeMode = false;

    // A click without a drag leaves a 0 by 0 region. It returns to the crosshair phase instead of
    // finishing.
    if (m_rubberRect.width() == 0 && m_rubberRect.height() == 0) {
        m_selectionDone = false;
        m_isPress = false;
        m_firstDraw = true;
        emit firstDrawChanged(true);
        emit isPressChanged(false);
        repaint();
        return;
    }

    // Otherwise the selection is finished: the toolbar is shown, the phase is done and Space-move
    // ends before selectComplete.
    m_showToolBar = true;
    emit showToolBarChanged(true);
    m_selectionDone = true;
    m_isPress = false;
    m_firstDraw = false;
    m_moving = false;
    emit firstDrawChanged(false);
    emit isPressChanged(false);
    emit selectComplete();
    // A release inside the final region is also left to the items below.
    if (insideWithEdges(m_rubberRect.normalized(), rounded(event->localPos())))
        event->ignore();

    // Listeners of rubberRectChanged saw the raw rectangle of an up-left drag last.
    const QRectF normalized = m_rubberRect.normalized();
    // Emits again only when normalizing changed the rectangle.
    if (normalized != m_rubberRect) {
        m_rubberRect = normalized;
        signalRegionChange();
    }
    repaint();
}

void SurfaceSelector::keyPressEvent(QKeyEvent *event)
{
    // Only Space is handled here. Auto-repeats are accepted but change nothing.
    if (event->key() != Qt::Key_Space) {
        event->ignore();
        return;
    }
    if (!event->isAutoRepeat())
        m_moving = true;
}

void SurfaceSelector::keyReleaseEvent(QKeyEvent *event)
{
    // Mirrors keyPressEvent: only a real Space release ends the move.
    if (event->key() != Qt::Key_Space) {
        event->ignore();
        return;
    }
    if (!event->isAutoRepeat())
        m_moving = false;
}
