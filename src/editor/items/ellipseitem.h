#pragma once

#include "editor/items/rectitem.h"

// An ellipse inscribed in the rectangle the user drags.
class EllipseItem : public RectItem
{
    Q_OBJECT

public:
    explicit EllipseItem(QQuickItem *paintScene = nullptr);

    void paint(QPainter *painter) override;
};
