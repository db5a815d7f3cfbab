#pragma once

#include "editor/modules/graphmodule.h"

// Places numbered bullets: a click gives a bullet, a drag a rectangle with the bullet at the
// corner the drag ends on.
class CounterModule : public GraphModule
{
    Q_OBJECT

public:
    explicit CounterModule(QObject *parent = nullptr);

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;

    // One above the highest visible counter, so an undone number is given again.
    int nextNumber() const;

private:
    QRectF dragRect(QPoint point) const;
};
