#pragma once

#include "editor/items/abstractgraphitem.h"

class OutlinePreview;

// An outlined or filled rectangle; also the base of the ellipse, counter, blur and blackout.
class RectItem : public AbstractGraphItem
{
    Q_OBJECT

public:
    explicit RectItem(QQuickItem *paintScene = nullptr);

    void paint(QPainter *painter) override;
    void move(qreal x, qreal y) override;
    void rebuildKeyPosition() override;
    void setGeometry(const QRectF &r) override;

    // Reshapes while drawing, following Shift (square) and Space (drag the half-drawn shape).
    virtual void resize(const QRectF &r);
    // Puts the shape at r regardless of the keyboard, for undo and redo.
    void applyRect(const QRectF &r);
    void setRect(const QRectF &box);
    QRectF rect() const { return m_rect; }
    void normalize();
    virtual void createKeyPosition();
    int margin() const { return m_margin; }

    // While a new rectangle is dragged out, a light scene-graph outline stands in for the
    // painted shape, which takes over again when the preview ends.
    void beginOutlinePreview();
    void endOutlinePreview();
    bool isPreviewing() const { return m_preview != nullptr; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

    // Sets the item's box from the shape rectangle.
    virtual void placeShape();
    // The box as r grown by `growth` on every side, with no room for an outline (blur and
    // blackout draw none).
    void placeBoxAround(const QRectF &r, int growth);
    // Reshapes or moves by the pointer travel (a, o) according to the grabbed handle.
    void dragBy(int a, int o);
    QRect shapeBox() const;

    int m_margin = 5;
    QRectF m_rect;
    QRectF m_rectAtPress;
    QPointF m_anchor;

private:
    OutlinePreview *m_preview = nullptr;
};
