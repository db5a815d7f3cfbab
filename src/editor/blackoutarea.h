#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>

#include "editor/items/blackoutitem.h"
class ZPainterArea;

// The one veil of the blackout tool: it darkens the capture selection except where blackout
// items are, so those parts stand out. The painter area creates it below every item.
class BlackoutArea : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(ZPainterArea *paintArea READ paintArea WRITE setPaintArea NOTIFY paintAreaChanged)
    Q_PROPERTY(QRectF selectRect READ selectRect WRITE setSelectRect NOTIFY selectRectChanged)

public:
    explicit BlackoutArea(QQuickItem *parent = nullptr);

    ZPainterArea *paintArea() const { return m_paintArea; }
    void setPaintArea(ZPainterArea *area);
    QRectF selectRect() const { return m_selectRect; }
    void setSelectRect(const QRectF &rect);
    QColor veilColor() const { return m_veilColor; }

    void paint(QPainter *painter) override;

public slots:
    void createNewBlackoutItem(BlackoutItem *item);
    // The veil's darkness follows the line width of the blackout item changed last.
    void setLineWidth(int width);

signals:
    void paintAreaChanged(ZPainterArea *area);
    void selectRectChanged(QRectF rect);

private:
    ZPainterArea *m_paintArea = nullptr;
    QRectF m_selectRect;
    QColor m_veilColor{0, 0, 0, 119};
};
