#pragma once

#include "editor/items/abstractgraphitem.h"

#include <QLineF>

// A straight line. Shift snaps it to horizontal, vertical or 45 degrees while it is drawn,
// Space drags the half-drawn line; its two ends and its middle are handles.
class LineItem : public AbstractGraphItem
{
    Q_OBJECT

public:
    explicit LineItem(QQuickItem *paintScene = nullptr);

    void paint(QPainter *painter) override;
    void move(qreal x, qreal y) override;
    void rebuildKeyPosition() override;

    // Follows the pointer while drawing: the start stays once the line has length, and the
    // held keys decide how the end follows p2.
    virtual void setLine(const QPointF &p1, const QPointF &p2);
    // Puts the line exactly at line whatever keys are held, for undo, redo and moves made
    // by the program.
    virtual void applyLine(const QLineF &line);
    void clearLine();
    // Rescaling: the item takes box and the line scales with its width.
    void setRect(const QRectF &box);

    QLineF line() const { return m_line; }
    QLineF localLine() const { return m_localLine; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

    // Box of the line with a fixed margin for the stroke, the handles and an arrow head.
    void placeLine();
    virtual void createKeyPosition();
    // The pointer in painter-area coordinates.
    QPointF scenePoint(const QPointF &local) const;
    QPointF cursorInScene() const;
    bool leftButtonDown() const;

    QLineF m_line;
    QLineF m_localLine;
    QLineF m_lineAtPress;
    bool m_endGrabbed = false;
    bool m_startGrabbed = false;
};
