#pragma once

#include <QList>
#include <QRectF>

// A region as a list of rectangles that do not overlap: what is left of the veil once the
// blackout holes are cut out of it.
class ZRegion
{
public:
    explicit ZRegion(const QRectF &rect);

    void addRegion(const QRectF &rect);
    QList<QRectF> rects() const { return m_rects; }
    // This region without r. Each rectangle r cuts is replaced by up to four pieces turning
    // around the hole (top, left, bottom, right), which tile it without the hole exactly.
    ZRegion xored(const QRectF &r) const;

private:
    ZRegion() = default;

    QList<QRectF> m_rects;
};
