#pragma once

#include "editor/items/rectitem.h"

// A hole in the blackout veil: the rectangle stays clear while the rest of the selection is
// darkened. It draws nothing itself but its handles; the veil is the blackout area's.
class BlackoutItem : public RectItem
{
    Q_OBJECT

public:
    explicit BlackoutItem(QQuickItem *paintScene = nullptr);

    void paint(QPainter *painter) override;
    void setGeometry(const QRectF &r) override;
    void resize(const QRectF &r) override;

signals:
    void updateBlackoutArea();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
};
