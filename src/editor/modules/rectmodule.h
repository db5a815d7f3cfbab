#pragma once

#include "editor/modules/graphmodule.h"

class RectItem;

// Draws rectangles: drag from corner to corner, Shift for a square, Control for a filled one.
class RectModule : public GraphModule
{
    Q_OBJECT

public:
    explicit RectModule(QObject *parent = nullptr);

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;

protected:
    RectModule(const QString &name, QObject *parent);
    virtual RectItem *newItem(ZPainterArea *area);
    QRectF dragRect(QPoint point) const;

private:
    // Plain rectangles are dragged out as a light outline; the shapes built on them (ellipse,
    // blur, blackout) show their real look while they grow.
    bool m_outlinePreview = false;
};
