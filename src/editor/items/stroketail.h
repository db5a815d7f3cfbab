#pragma once

#include <QQuickPaintedItem>

class PenItem;

// The newest stretch of a stroke being drawn, painted as a small item of its own over the
// stroke: a repaint of the stroke's whole box on every pointer move is what makes a long
// stroke slow, a repaint of its tail is not.
class StrokeTail : public QQuickPaintedItem
{
    Q_OBJECT

public:
    explicit StrokeTail(PenItem *pen);

    void paint(QPainter *painter) override;

private:
    PenItem *m_pen;
};
