/*
 * Draws a numbered bullet alone or just outside a corner of a rectangle, reusing RectItem's
 * rectangle handling. A rectangle at most 3 pixels each way counts as none: the item becomes a
 * 20-pixel box centred on the bullet that drags as a whole. Once a drag widens either side past
 * that, RectItem takes over and the bullet's corner is set from the handle used, then flipped on
 * release if the rectangle turned over.
 */
#include "editor/items/counteritem.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kMargin = 20;

bool isSmall(const QRectF &r)
{
    const QRectF n = r.normalized();
    return n.width() <= 3 && n.height() <= 3;
}

} // namespace

CounterItem::CounterItem(int number, QQuickItem *paintScene)
    : RectItem(paintScene), m_number(number)
{
    m_name = QStringLiteral("Counter");
    m_margin = kMargin;
    m_font.setWeight(QFont::Bold);
}

bool CounterItem::isBulletOnly() const
{
    return isSmall(m_rect);
}

void CounterItem::setBulletPos(bool right, bool below)
{
    m_bulletRight = right;
    m_bulletBelow = below;
    update();
}

QPointF CounterItem::bulletCentre() const
{
    if (isBulletOnly())
        return QPointF(width() * 0.5, height() * 0.5);
    // With a rectangle the centre sits 7 pixels outside the chosen side: width 100 with
    // m_bulletRight true gives x = 100 + 20 + 7 = 127, past the drawn edge at 120, and false gives
    // 13. A width of 3 or less inverts which flag value picks the right.
    const qreal x =
        (m_rect.width() > 3) == m_bulletRight ? m_rect.width() + kMargin + 7 : kMargin - 7;
    const qreal y =
        (m_rect.height() > 3) == m_bulletBelow ? m_rect.height() + kMargin + 7 : kMargin - 7;
    return QPointF(x, y);
}

void CounterItem::paint(QPainter *painter)
{
    const QRectF n = m_rect.normalized();
    setupPainter(painter);
    if (!isBulletOnly())
        painter->drawRect(QRect(kMargin, kMargin, int(n.width()), int(n.height())));
    painter->setOpacity(1);
    painter->setBrush(QBrush(m_color));
    painter->setPen(QPen(m_color, 2));
    const QPointF c = bulletCentre();
    if (m_drawCounter) {
        painter->drawEllipse(QRectF(c.x() - 10, c.y() - 10, 20, 20));
        painter->setFont(m_font);
        // A near-white bullet needs a dark number.
        const bool light = m_color.red() > 200 && m_color.green() > 200 && m_color.blue() > 200;
        painter->setPen(
            light ? QColor(255 - m_color.red(), 255 - m_color.green(), 255 - m_color.blue())
                  : QColor(Qt::white));
        const QString text = QString::number(m_number);
        const QFontMetrics metrics(m_font);
        const int tw = metrics.horizontalAdvance(text);
        const int th = metrics.height();
        // Centres the number: half its advance left of the bullet centre, and the baseline a third
        // of the line height below it.
        painter->drawText(QPoint(int(c.x() - tw / 2), int(c.y() + th / 3)), text);
    }
    AbstractGraphItem::paint(painter);
}

void CounterItem::placeShape()
{
    if (!isBulletOnly()) {
        setGeometry(m_rect);
        return;
    }
    // Centre the bullet on the pointer.
    const QRectF n = m_rect.normalized();
    // A zero-size rect at (100,100) gives the box (90,90,20,20), whose centre at 10,10 is where
    // bulletCentre() puts the bullet.
    setGeometry(QRectF(n.x() + n.width() - 10, n.y() + n.height() - 10, m_rect.width() + 20,
                       m_rect.height() + 20));
}

void CounterItem::resize(const QRectF &r)
{
    if (isSmall(r)) {
        m_rect = r;
        placeShape();
    } else {
        RectItem::resize(r);
    }
    // Recording the rectangle here keeps mouseMoveEvent from taking this resize for a crossing of
    // the 3-pixel limit.
    m_rectAtLastChange = m_rect;
    createKeyPosition();
    update();
}

void CounterItem::createKeyPosition()
{
    if (!isBulletOnly()) {
        RectItem::createKeyPosition();
        return;
    }
    const qreal w = width();
    const qreal h = height();
    m_keyPositions = {QPointF(kMargin, kMargin), QPointF(w - kMargin, kMargin),
                      QPointF(w - kMargin, h - kMargin), QPointF(kMargin, h - kMargin),
                      QPointF(w / 2, h / 2)};
}

void CounterItem::rebuildKeyPosition()
{
    createKeyPosition();
}

void CounterItem::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pointer = event->screenPos().toPoint();
    if (isBulletOnly() && !(m_left || m_top || m_right || m_bottom)) {
        // Moves item and m_rect by the same screen delta, so that a later placeShape() leaves the
        // bullet where it is.
        AbstractGraphItem::mouseMoveEvent(event);
        const QPointF delta = pointer - m_lastMousePoint;
        setPosition(position() + delta);
        m_rect.translate(delta);
        m_moved = true;
        m_lastMousePoint = pointer;
        return;
    }
    RectItem::mouseMoveEvent(event);
    const QRectF n = m_rect.normalized();
    // When the width first grows past 3 pixels, a drag on the left handle puts the bullet at the
    // right, where the original point was; the top handle likewise puts it below.
    if (m_rectAtLastChange.normalized().width() <= 3 && n.width() > 3)
        m_bulletRight = m_left;
    if (m_rectAtLastChange.normalized().height() <= 3 && n.height() > 3)
        m_bulletBelow = m_top;
    m_rectAtLastChange = m_rect;
}

void CounterItem::mouseReleaseEvent(QMouseEvent *event)
{
    // A handle dragged past the opposite side turns the rectangle over; the bullet follows.
    if (m_rect.width() < 0)
        m_bulletRight = !m_bulletRight;
    if (m_rect.height() < 0)
        m_bulletBelow = !m_bulletBelow;
    RectItem::mouseReleaseEvent(event);
    m_rectAtLastChange = m_rect;
}
