#pragma once

#include <QCursor>
#include <QPoint>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVector>

// The item with which the user marks the region to capture over the frozen screen: it dims
// everything outside the region, draws guide lines, and lets the region be drawn, resized
// from anywhere outside it and moved while drawing with Space held.
//
// The look is a handful of rectangles (dimming bands and one-pixel guide lines). They reach
// the scene graph as rectangle nodes rather than as a painted texture: a painted item keeps a
// screen-sized image and repaints one bounding rectangle of what changed, which for a moving
// crosshair is the whole screen. paint() draws the same rectangles for painter-based callers.
//
// maxSelectWidth and maxSelectHeight, when not -1, bound what the user draws or resizes;
// regions set from code (setRubberRect, expandToFullScreen, moveRubber) are taken as given.
class SurfaceSelector : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QRectF rubberRect READ rubberRect NOTIFY rubberRectChanged)
    Q_PROPERTY(int rubberRectLeft READ rubberRectLeft NOTIFY rubberRectLeftChanged)
    Q_PROPERTY(int rubberRectRight READ rubberRectRight NOTIFY rubberRectRightChanged)
    Q_PROPERTY(int rubberRectTop READ rubberRectTop NOTIFY rubberRectTopChanged)
    Q_PROPERTY(int rubberRectBottom READ rubberRectBottom NOTIFY rubberRectBottomChanged)
    Q_PROPERTY(int gRubberRectLeft READ gRubberRectLeft NOTIFY gRubberRectLeftChanged)
    Q_PROPERTY(int gRubberRectRight READ gRubberRectRight NOTIFY gRubberRectRightChanged)
    Q_PROPERTY(int gRubberRectTop READ gRubberRectTop NOTIFY gRubberRectTopChanged)
    Q_PROPERTY(int gRubberRectBottom READ gRubberRectBottom NOTIFY gRubberRectBottomChanged)
    Q_PROPERTY(bool showToolBar READ showToolBar NOTIFY showToolBarChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(bool isPress READ isPress NOTIFY isPressChanged)
    Q_PROPERTY(bool firstDraw READ firstDraw NOTIFY firstDrawChanged)
    Q_PROPERTY(int gx READ gx NOTIFY gxChanged)
    Q_PROPERTY(int gy READ gy NOTIFY gyChanged)
    Q_PROPERTY(QRectF gRect READ gRect NOTIFY gRectChanged)
    Q_PROPERTY(
        int maxSelectWidth READ maxSelectWidth WRITE setMaxSelectWidth NOTIFY maxSelectWidthChanged)
    Q_PROPERTY(int maxSelectHeight READ maxSelectHeight WRITE setMaxSelectHeight NOTIFY
                   maxSelectHeightChanged)
    Q_PROPERTY(int screenIndex READ screenIndex WRITE setScreenIndex NOTIFY screenIndexChanged)
    Q_PROPERTY(bool isShowMagnified READ isShowMagnified WRITE setIsShowMagnified NOTIFY
                   isShowMagnifiedChanged)

public:
    explicit SurfaceSelector(QQuickItem *parent = nullptr);

    QRectF rubberRect() const { return m_rubberRect.normalized(); }
    int rubberRectLeft() const;
    int rubberRectRight() const;
    int rubberRectTop() const;
    int rubberRectBottom() const;
    int gRubberRectLeft() const;
    int gRubberRectRight() const;
    int gRubberRectTop() const;
    int gRubberRectBottom() const;
    bool showToolBar() const { return m_showToolBar; }
    bool fullScreen() const { return m_fullScreen; }
    bool isPress() const { return m_isPress; }
    bool firstDraw() const { return m_firstDraw; }
    int gx() const { return m_gx; }
    int gy() const { return m_gy; }
    QRectF gRect() const { return m_gRect; }
    int maxSelectWidth() const { return m_maxSelectWidth; }
    int maxSelectHeight() const { return m_maxSelectHeight; }
    int screenIndex() const { return m_screenIndex; }
    bool isShowMagnified() const { return m_isShowMagnified; }

    void setFullScreen(bool value);
    void setFirstDraw(bool value);
    void setMaxSelectWidth(int value);
    void setMaxSelectHeight(int value);
    void setScreenIndex(int value);
    void setIsShowMagnified(bool value);

    Q_INVOKABLE void setRubberRect(const QRectF &rect);
    Q_INVOKABLE void moveRubber(int x, int y);
    Q_INVOKABLE void expandToFullScreen();
    Q_INVOKABLE void collapseFromFullScreen();
    Q_INVOKABLE void checkProperties();
    Q_INVOKABLE bool isCompleteSelectRect() const { return !m_firstDraw; }
    // Where the loupe's frame goes: 10 below and right of the selection's bottom-right
    // corner, or of the pointer while nothing is selected; on each axis where that would
    // leave the area, 10 above or left of it instead, and never outside the area.
    Q_INVOKABLE static QPoint loupePosition(int right, int bottom, int gx, int gy, int frameWidth,
                                            int frameHeight, int areaWidth, int areaHeight);
    // Where the toolbar goes for a selection: under its bottom-right corner, or, when that
    // runs off the bottom, beside it, above it or in the scene's bottom-right corner.
    Q_INVOKABLE static QPoint toolBarPosition(const QRectF &selection, const QSizeF &toolBar,
                                              const QSizeF &scene);
    Q_INVOKABLE void setMoveSelector(bool moving) { m_moving = moving; }
    // The crosshair mirrored from another display: no signal.
    Q_INVOKABLE void setX(int x);
    Q_INVOKABLE void setY(int y);
    // This display's share (local) of a selection being drawn on another display (global).
    Q_INVOKABLE void setGRect(const QRectF &global, const QRectF &local);

    // Before a selection exists the item takes every press; afterwards only those outside
    // it, so that presses inside reach the painter area below.
    bool contains(const QPointF &point) const override;

    void paint(QPainter *painter) override;

    // What lies over the screen outside the selection.
    static QColor dimmingColor();

signals:
    void rubberRectChanged(QRectF);
    void rubberRectLeftChanged(int);
    void rubberRectRightChanged(int);
    void rubberRectTopChanged(int);
    void rubberRectBottomChanged(int);
    void gRubberRectLeftChanged(int);
    void gRubberRectRightChanged(int);
    void gRubberRectTopChanged(int);
    void gRubberRectBottomChanged(int);
    void showToolBarChanged(bool);
    void fullScreenChanged(bool value);
    void isPressChanged(bool press);
    void gxChanged(int gx);
    void gyChanged(int gy);
    void gRectChanged(QRectF gRect);
    void firstDrawChanged(bool firstDraw);
    void maxSelectWidthChanged(int);
    void maxSelectHeightChanged(int);
    void screenIndexChanged(int);
    void isShowMagnifiedChanged();
    void selectComplete();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    struct Layers
    {
        QVector<QRectF> dimming;
        QVector<QRectF> guides;
        bool operator==(const Layers &other) const
        {
            return dimming == other.dimming && guides == other.guides;
        }
    };

    Layers computeLayers() const;
    void repaint();
    void signalRegionChange();
    void setPointer(const QPointF &point);
    void hover(const QPointF &position, QHoverEvent *event);
    void updateEdgeFlags(const QPointF &point);
    void resizeEdges(const QPointF &point);
    QRectF bounded(const QRectF &drawn) const;

    QRectF m_rubberRect;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    int m_gx = 0;
    int m_gy = 0;
    QRectF m_gRect;
    bool m_isPress = false;
    bool m_firstDraw = true;
    bool m_selectionDone = false;
    bool m_showToolBar = false;
    bool m_fullScreen = false;
    bool m_edgeMode = false;
    bool m_top = false;
    bool m_bottom = false;
    bool m_left = false;
    bool m_right = false;
    bool m_corner = false;
    bool m_moving = false;
    bool m_isShowMagnified = false;
    int m_screenIndex = -1;
    int m_maxSelectWidth = -1;
    int m_maxSelectHeight = -1;

    QCursor m_crossCursor;
    Layers m_layers; // what the scene shows, so unchanged states schedule no frame
};
