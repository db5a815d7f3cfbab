#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QQuickView>
#include <QRectF>

class SurfaceImageProvider;
class SurfaceSelector;

// One display's selector window, for desktops where one window cannot serve every display
// (separate X screens, displays of different pixel ratios). Each shows its own display's
// frozen shot; pointer and selection are mirrored to the others, so the user sees one
// selection across all of them. A finished selection on one display goes out as that display's
// rectangle and shot; one across displays as one composed picture. Escape closes them all.
class SelectorWidgetMac : public QQuickView
{
    Q_OBJECT
    Q_PROPERTY(int indexScreen READ indexScreen WRITE setIndexScreen NOTIFY indexScreenChanged)
    Q_PROPERTY(QPixmap background READ background NOTIFY backgroundChanged)
    Q_PROPERTY(QImage backgroundImg READ backgroundImg NOTIFY backgroundImgChanged)
    Q_PROPERTY(QString backgroundSource READ backgroundSource NOTIFY backgroundChanged)

public:
    // `controller` is the scene's "core".
    explicit SelectorWidgetMac(QObject *controller = nullptr, QWindow *parent = nullptr);
    ~SelectorWidgetMac() override;

    void showOnScreen(int index);
    void setListSelector(const QList<SelectorWidgetMac *> &selectors);

    int indexScreen() const { return m_index; }
    void setIndexScreen(int index);
    QPixmap background() const { return m_background; }
    QImage backgroundImg() const { return m_background.toImage(); }
    QString backgroundSource() const;
    SurfaceSelector *selector() const;

    // The display rectangles the selectors cover, in the order of the list: what a selection
    // is measured against. Separate X screens all start at (0, 0); they are laid side by side.
    static QList<QRect> layout(const QList<QRect> &geometries, bool separateScreens);
    // layout() of this desktop's displays, in Qt's screen order.
    static QList<QRect> displayPlaces();

    Q_INVOKABLE void changeSelectorPos(int x, int y);
    Q_INVOKABLE void changeSelectorRect(const QRectF &gRect);
    Q_INVOKABLE void setGlobalX(int gx);
    Q_INVOKABLE void setGlobalY(int gy);
    Q_INVOKABLE void setGlobalRect(const QRectF &rect);
    Q_INVOKABLE void selectComplete();
    Q_INVOKABLE void setIsShowMagnified(bool show);
    Q_INVOKABLE QString requestBackground() const;

public slots:
    bool close();

signals:
    void indexScreenChanged(int index);
    void backgroundChanged(QPixmap);
    void backgroundImgChanged(QImage);
    // A selection across displays, as one picture of exactly the selected area.
    void selectCompleted(QPixmap pxm);
    // A selection on one display: its index, the rectangle in its coordinates, its shot.
    void selectCompleted(int index, QRect rect, QPixmap pxm);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // This window's display rectangle in the selectors' common coordinates.
    QRect place() const;

    QPixmap m_background;
    QList<SelectorWidgetMac *> m_selectors;
    QList<QRect> m_places;
    int m_index = -1;
    QRectF m_localSelection;
    bool m_closing = false;
    quint64 m_serial = 0;
    SurfaceImageProvider *m_imageProvider;
};
