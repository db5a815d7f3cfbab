/*
 * Fits the item to the stroke's whole-pixel box and draws the outline with four scene-graph
 * rectangle nodes, created once and reused on every update.
 */
#include "editor/items/outlinepreview.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

#include <array>
#include <cmath>

OutlinePreview::OutlinePreview(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void OutlinePreview::setShape(const QRectF &rect, const QColor &color, int lineWidth, bool filled)
{
    m_shape = rect.normalized();
    m_color = color;
    m_lineWidth = qMax(1, lineWidth);
    m_filled = filled;
    const QRectF outer = outerRect();
    setPosition(outer.topLeft());
    setSize(outer.size());
    update();
}

QRectF OutlinePreview::outerRect() const
{
    const qreal half = m_lineWidth / 2.0;
    // Shape (10.5,10,100,50) with width 3 reaches out to (9,8.5)-(112,61.5) and rounds outward to
    // (9,8,103,54).
    const QRectF stroke = m_shape.adjusted(-half, -half, half, half);
    const qreal left = std::floor(stroke.left());
    const qreal top = std::floor(stroke.top());
    return QRectF(left, top, std::ceil(stroke.right()) - left, std::ceil(stroke.bottom()) - top);
}

QSGNode *OutlinePreview::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // Four edges, or one rectangle when filled or too small to have a hole.
    QSGNode *root = old ? old : new QSGNode;
    if (!old)
        for (int i = 0; i < 4; ++i)
            root->appendChildNode(window()->createRectangleNode());

    const qreal w = width();
    const qreal h = height();
    const qreal line = m_lineWidth;
    // A shape too narrow for two strokes has no hole and is filled; the three unused nodes get
    // empty rectangles.
    const bool solid = m_filled || w <= 2 * line || h <= 2 * line;
    // The sides run between the top and bottom strips so corners are not covered twice: 103 by 54
    // at width 3 gives sides (0,3,3,48) and (100,3,3,48).
    const std::array<QRectF, 4> edges = {
        solid ? QRectF(0, 0, w, h) : QRectF(0, 0, w, line),
        solid ? QRectF() : QRectF(0, h - line, w, line),
        solid ? QRectF() : QRectF(0, line, line, h - 2 * line),
        solid ? QRectF() : QRectF(w - line, line, line, h - 2 * line),
    };
    int i = 0;
    for (QSGNode *child = root->firstChild(); child; child = child->nextSibling(), ++i) {
        auto *edge = static_cast<QSGRectangleNode *>(child);
        edge->setRect(edges[size_t(i)]);
        edge->setColor(m_color);
    }
    return root;
}
