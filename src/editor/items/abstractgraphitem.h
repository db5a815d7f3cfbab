#pragma once

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVector>

class ZPainterArea;

// Base of every annotation shape: colour, width, fill, selection with its handles, hover
// cursors, keyboard nudging and deletion, and the undo record of a drag.
class AbstractGraphItem : public QQuickPaintedItem
{
    Q_OBJECT

public:
    explicit AbstractGraphItem(QQuickItem *paintScene = nullptr);

    // Subclasses draw their shape first and then call this for the handles.
    void paint(QPainter *painter) override;
    // Places the item's box at (x, y) in painter-area coordinates, shape included.
    virtual void move(qreal x, qreal y);
    // Re-applies the geometry after a change of line width or text backing.
    virtual void rebuildKeyPosition();
    // Box of the shape r plus room for the stroke and the handles.
    virtual void setGeometry(const QRectF &r);

    Q_INVOKABLE QString name() const { return m_name; }

    void setCheck(bool checked);
    // Shows or hides the handles alongside another item (an arrow with its text): no focus
    // and no signal, so the other item stays the one being worked on.
    void setCheckAlong(bool checked);
    bool isCheck() const { return m_checked; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setColorX(int x) { m_colorX = x; }
    int colorX() const { return m_colorX; }
    void setLineWidth(int width);
    int lineWidth() const { return m_lineWidth; }
    void setSubstrate(bool substrate);
    bool substrate() const { return m_substrate; }
    void setFill(bool fill) { m_fill = fill; }
    bool fill() const { return m_fill; }
    void setUpToZ(bool raise) { m_upToZ = raise; }
    QRectF geometry() const { return m_geometry; }
    ZPainterArea *paintScene() const { return m_paintScene; }
    void setupPainter(QPainter *painter) const;

    QVector<QPointF> keyPositions() const { return m_keyPositions; }
    QPointF hoveredKey() const { return m_hoveredKey; }

signals:
    void checkChanged(bool checked);
    void lineWidthChanged(int w);
    void colorChanged(QColor c);
    void updated();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    // Entering lands on a handle as often as moving does.
    void hoverEnterEvent(QHoverEvent *event) override { hoverMoveEvent(event); }

    bool isMoveToolActive() const;
    void storeGeometry();

    QString m_name;
    QVector<QPointF> m_keyPositions;
    QPointF m_hoveredKey;
    bool m_pressedOnKey = false;
    bool m_overKey = false;
    bool m_left = false;
    bool m_top = false;
    bool m_right = false;
    bool m_bottom = false;
    bool m_edgeOrBody = false;
    bool m_upToZ = true;
    bool m_fill = false;
    bool m_spaceHeld = false;
    QRectF m_geometry;
    bool m_checked = false;
    QColor m_color;
    int m_lineWidth = 2;
    bool m_substrate = false;
    int m_colorX = 0;
    QPoint m_lastMousePoint;
    ZPainterArea *m_paintScene = nullptr;
    QPointF m_pressPosition;
    bool m_moved = false;
};
