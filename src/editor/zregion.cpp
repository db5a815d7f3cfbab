/*
 * Keeps a region as a list of rectangles and cuts holes out of it: xored returns a new region in
 * which every rectangle the hole intersects is replaced by the parts of it that lie outside the
 * hole.
 */
#include "editor/zregion.h"

ZRegion::ZRegion(const QRectF &rect) : m_rects{rect} {}

void ZRegion::addRegion(const QRectF &rect)
{
    m_rects.append(rect);
}

ZRegion ZRegion::xored(const QRectF &r) const
{
    ZRegion result;
    QList<QRectF> cut;
    for (const QRectF &rect : m_rects) {
        if (rect.intersects(r))
            cut.append(rect);
        else
            result.m_rects.append(rect);
    }
    for (const QRectF &R : qAsConst(cut)) {
        const QRectF I = R.intersected(r);
        // These are pinwheel pieces around I. For R=(0,0,10,10) and I=(2,3,4,4) they are top
        // (0,0,6,3), left (0,3,2,7), bottom (2,7,8,3) and right (6,0,4,7), whose areas add up to
        // 84 = 100 − 16. Pieces with no area are dropped.
        const QRectF pieces[] = {{R.x(), R.y(), I.x() + I.width() - R.x(), I.y() - R.y()},
                                 {R.x(), I.y(), I.x() - R.x(), R.y() + R.height() - I.y()},
                                 {I.x(), I.y() + I.height(), R.x() + R.width() - I.x(),
                                  R.y() + R.height() - (I.y() + I.height())},
                                 {I.x() + I.width(), R.y(), R.x() + R.width() - (I.x() + I.width()),
                                  I.y() + I.height() - R.y()}};
        for (const QRectF &piece : pieces)
            if (piece.width() > 0 && piece.height() > 0)
                result.m_rects.append(piece);
    }
    return result;
}
