#pragma once

#include <QColor>
#include <QQuickItem>
#include <QRectF>

// A rectangle's outline (or its filled area) drawn with scene-graph rectangles while the
// rectangle is being dragged out. Moving a few thin strips repaints only those strips, where
// the painted shape would repaint its whole box on every pointer move, which is slow over a
// large screen. The painted shape takes over on release; the preview has square corners and
// no handles, which nobody sees at drawing speed.
class OutlinePreview : public QQuickItem
{
    Q_OBJECT

public:
    explicit OutlinePreview(QQuickItem *parent = nullptr);

    // `rect` is the shape in the parent item's coordinates; the stroke is centred on its edges
    // as a painter's would be.
    void setShape(const QRectF &rect, const QColor &color, int lineWidth, bool filled);

    // The pixels the preview covers, in the parent item's coordinates, as whole pixels.
    QRectF outerRect() const;

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QRectF m_shape;
    QColor m_color;
    int m_lineWidth = 1;
    bool m_filled = false;
};
