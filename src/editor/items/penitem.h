#pragma once

#include "editor/items/abstractgraphitem.h"

#include <QPolygonF>
#include <QVector>

// A free-hand stroke. The pointer samples (raw points) grow the box as they come; what is
// painted (paint points) is their smoothed curve, handed over by the smoothing worker on the
// GUI thread, followed by the samples that arrived since. A box of negative width or height
// mirrors the stroke until the drag that made it ends.
class StrokeTail;

class PenItem : public AbstractGraphItem
{
    Q_OBJECT

public:
    explicit PenItem(QQuickItem *paintScene = nullptr);

    void paint(QPainter *painter) override;
    void move(qreal x, qreal y) override;
    void rebuildKeyPosition() override;

    // p in painter-area coordinates.
    void addPoint(const QPointF &p);
    void removeLastPoint();
    int countPoint() const { return m_rawPoints.size(); }
    QVector<QPointF> rawPoints() const { return m_rawPoints; }
    QVector<QPointF> paintPoints() const { return m_paintPoints; }
    void setPaintPoint(const QVector<QPointF> &points);
    // Smoothed points of the first rawCount raw points, made while the raw points had been
    // shifted shiftSerial times; a list made before a later shift no longer fits and is dropped.
    void takeSmoothed(const QVector<QPointF> &points, int rawCount, int shiftSerial);
    int shiftSerial() const { return m_shiftSerial; }

    // While a stroke is drawn its newest stretch is painted by a small item of its own.
    void beginStroke();
    // Fits the box to the stroke once it is drawn, and paints it whole again.
    void finishStroke();
    // Paints the stretch not yet taken into the stroke's own picture; origin is the tail
    // item's place in this item.
    void paintTail(QPainter *painter, const QPointF &origin);

    // Undo and redo of a reshape: box and painted points as they were.
    void applyShape(const QRectF &r, const QVector<QPointF> &points);
    // Rescaling of the painter area.
    void updatePoint(const QRectF &oldRect, const QRectF &newRect);
    QRectF rect() const { return m_rect; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    void createKeyPosition();
    // Position and size exactly box (no margin) and remember it as the geometry.
    void placeBox(const QRectF &box);
    void scalePaintPoints(const QRectF &from, const QRectF &to);
    // Paint points as painted: mirrored inside the box by a negative width or height.
    QVector<QPointF> mirroredPoints() const;
    // The painted points as polylines, only those that reach into the painter's clip.
    QVector<QPolygonF> runsIn(const QPainter *painter, const QVector<QPointF> &points) const;
    // Whether the tail of a stroke being drawn may be painted apart: an opaque stroke only.
    virtual bool paintsTailApart() const { return true; }
    void refreshTail();
    // How far the painted stroke reaches beyond its points.
    virtual qreal strokeReach() const;
    QRect reach(const QRectF &r) const;
    void shiftPoints(const QPointF &offset);

    QVector<QPointF> m_rawPoints;
    QVector<QPointF> m_paintPoints;
    QRectF m_rect;
    QRectF m_rectAtPress;
    QVector<QPointF> m_pointsAtPress;
    int m_shiftSerial = 0;
    StrokeTail *m_tail = nullptr;
    // Paint points in this item's own picture while the tail is apart, and paint points that
    // no later sample can change (all but the last of a smoothed curve).
    int m_settled = 0;
    int m_stable = 0;
};
