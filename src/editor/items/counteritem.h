/*
 * Declares the counter bullet: a RectItem with a number, a bullet corner set by two flags, and a
 * size below which the rectangle counts as none.
 */
#pragma once

#include "editor/items/rectitem.h"

#include <QFont>

// A numbered bullet, alone or at a corner of a rectangle.
class CounterItem : public RectItem
{
    Q_OBJECT

public:
    explicit CounterItem(int number = 1, QQuickItem *paintScene = nullptr);

    void paint(QPainter *painter) override;
    void resize(const QRectF &r) override;
    void createKeyPosition() override;
    void rebuildKeyPosition() override;

    int number() const { return m_number; }
    void setBulletPos(bool right, bool below);
    bool bulletRight() const { return m_bulletRight; }
    bool bulletBelow() const { return m_bulletBelow; }
    // The bullet and its number are painted only once this is set true.
    void setDrawCouter(bool draw) { m_drawCounter = draw; }
    bool isBulletOnly() const;
    // Centre of the bullet in item coordinates.
    QPointF bulletCentre() const;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void placeShape() override;

private:
    int m_number;
    bool m_drawCounter = false;
    bool m_bulletRight = false;
    bool m_bulletBelow = false;
    QFont m_font;
    // The rectangle at the last resize, move or release, compared with the current one to spot a
    // side crossing 3 pixels.
    QRectF m_rectAtLastChange;
};
