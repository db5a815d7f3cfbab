#include "editor/items/blackoutitem.h"

#include <QPainter>

namespace {
constexpr int kBoxGrowth = 5;
} // namespace

BlackoutItem::BlackoutItem(QQuickItem *paintScene) : RectItem(paintScene)
{
    m_name = QStringLiteral("Blackout");
    // Its place in the stack does not matter to the veil; raising would only reorder.
    setUpToZ(false);
    // Hidden by undo or shown by redo: the veil follows.
    connect(this, &QQuickItem::visibleChanged, this, &BlackoutItem::updateBlackoutArea);
}

void BlackoutItem::paint(QPainter *painter)
{
    AbstractGraphItem::paint(painter);
}

void BlackoutItem::setGeometry(const QRectF &r)
{
    placeBoxAround(r, kBoxGrowth);
}

void BlackoutItem::resize(const QRectF &r)
{
    RectItem::resize(r);
    emit updateBlackoutArea();
}

void BlackoutItem::mouseMoveEvent(QMouseEvent *event)
{
    RectItem::mouseMoveEvent(event);
    emit updateBlackoutArea();
}

void BlackoutItem::keyPressEvent(QKeyEvent *event)
{
    RectItem::keyPressEvent(event);
    emit updateBlackoutArea();
}

void BlackoutItem::keyReleaseEvent(QKeyEvent *event)
{
    RectItem::keyReleaseEvent(event);
    emit updateBlackoutArea();
}
