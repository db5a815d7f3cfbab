#pragma once

#include "editor/items/lineitem.h"

class TextItem;

// A line with a filled head at its tip and a shaft that tapers to a point at its tail. An
// arrow made with a text keeps its tail on the text's box and only its tip is a handle.
class ArrowItem : public LineItem
{
    Q_OBJECT

public:
    explicit ArrowItem(QQuickItem *paintScene = nullptr);

    void paint(QPainter *painter) override;
    // Reversed, p2 is the fixed point and the painted tip is the stored start.
    void setLine(const QPointF &p1, const QPointF &p2) override;
    void setReverse(bool reverse);
    bool reverse() const { return m_reverse; }
    void setTextItem(TextItem *text);
    TextItem *textItem() const { return m_textItem; }

    // Tail to tip, in item coordinates.
    QLineF paintedLine() const;
    // Head and shaft polygons of a tail-to-tip line drawn with the given line width.
    static void arrowShape(const QLineF &tailToTip, int lineWidth, QPolygonF *head,
                           QPolygonF *shaft);

signals:
    void positionChange();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void createKeyPosition() override;

private:
    bool m_reverse = false;
    TextItem *m_textItem = nullptr;
};
