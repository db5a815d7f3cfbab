#pragma once

#include "editor/items/penitem.h"

// A highlighter: a broad half-transparent pen stroke. It is stroked as one path, so where it
// crosses itself it does not get darker.
class MarkerItem : public PenItem
{
    Q_OBJECT

public:
    explicit MarkerItem(QQuickItem *paintScene = nullptr);

    void paint(QPainter *painter) override;

protected:
    qreal strokeReach() const override;
    // Half-transparent: two pictures overlapping where they meet would show a darker seam.
    bool paintsTailApart() const override { return false; }
};
