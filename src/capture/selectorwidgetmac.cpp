/*
 * Runs one selector window per display and keeps the windows acting as one. Each window loads the
 * selector scene with itself as "window" and "surface", and fixes m_places from displayPlaces() at
 * construction; showOnScreen() then sets its index, takes that display's shot and shows the window
 * there. Scene callbacks pass local coordinates: changeSelectorPos() and changeSelectorRect()
 * shift them by place() into common coordinates and hand them to the setGlobal* methods, which
 * each window shifts back by its own place. selectComplete() pairs m_selectors[k] with
 * m_places[k], so the list given to setListSelector() is expected in screen order.
 */
#include "capture/selectorwidgetmac.h"

#include "capture/magnifieritem.h"
#include "capture/surfaceselector.h"
#include "capture/surfacewidget.h"
#include "common/tracecategories.h"
#include "editor/surfaceimageprovider.h"
#include "platform/platform.h"
#include "settings/setting.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

SelectorWidgetMac::SelectorWidgetMac(QObject *controller, QWindow *parent)
    : QQuickView(parent), m_imageProvider(new SurfaceImageProvider)
{
    qmlRegisterType<SurfaceSelector>("ZeltoComponent", 1, 0, "SurfaceSelector");
    qmlRegisterType<MagnifierItem>("ZeltoComponent", 1, 0, "MagnifierItem");
    engine()->addImageProvider(QStringLiteral("selector"), m_imageProvider);
    QQmlContext *context = rootContext();
    context->setContextProperty(QStringLiteral("window"), this);
    context->setContextProperty(QStringLiteral("surface"), this);
    context->setContextProperty(QStringLiteral("settings"), Setting::instance());
    context->setContextProperty(QStringLiteral("core"), controller);
    setFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setColor(Qt::black);
    setSource(QUrl(QStringLiteral("qrc:/qml/qml/Window/SurfaceSelectorMacWindow.qml")));
    // QML errors are only traced; construction goes on regardless.
    for (const QQmlError &error : errors())
        qCWarning(lcCapture) << error.toString();
    m_places = displayPlaces();
}

SelectorWidgetMac::~SelectorWidgetMac()
{
    engine()->removeImageProvider(QStringLiteral("selector"));
}

QList<QRect> SelectorWidgetMac::displayPlaces()
{
    QList<QRect> geometries;
    for (const QScreen *screen : QGuiApplication::screens())
        geometries << screen->geometry();
    return layout(geometries, displaysAreSeparateScreens());
}

QList<QRect> SelectorWidgetMac::layout(const QList<QRect> &geometries, bool separateScreens)
{
    if (!separateScreens)
        return geometries;
    QList<QRect> places;
    int x = 0;
    for (const QRect &geometry : geometries) {
        // Separate screens are laid left to right in list order: screens of 1920 x 1080 and 1280 x
        // 1024 are placed at (0, 0) and (1920, 0).
        places << QRect(QPoint(x, 0), geometry.size());
        x += geometry.width();
    }
    return places;
}

SurfaceSelector *SelectorWidgetMac::selector() const
{
    return rootObject()
               ? rootObject()->findChild<SurfaceSelector *>(QStringLiteral("SurfaceSelector"))
               : nullptr;
}

void SelectorWidgetMac::setIndexScreen(int index)
{
    m_index = index;
    emit indexScreenChanged(index);
}

QRect SelectorWidgetMac::place() const
{
    // value() gives an empty rectangle while m_index is -1, before showOnScreen(), so coordinates
    // then pass through unshifted.
    return m_places.value(m_index);
}

void SelectorWidgetMac::showOnScreen(int index)
{
    qCDebug(lcCapture) << "void SelectorWidgetMac::showOnScreen(int)" << index;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        return;
    setIndexScreen(index);
    QScreen *screen = screens.at(index);
    // The shot is taken before this window appears on the display.
    m_background = macCreateScreenShot(index);
    qCDebug(lcCapture) << "display" << index << screen->geometry();
    // A new serial changes backgroundSource, so the scene asks the image provider again instead of
    // reusing the picture it cached for the old URL.
    ++m_serial;
    m_imageProvider->setImage(m_background.toImage());
    emit backgroundChanged(m_background);
    emit backgroundImgChanged(m_background.toImage());
    setScreen(screen);
    setGeometry(screen->geometry());
    showWindow(this);
    raise();
    requestActivate();
}

void SelectorWidgetMac::setListSelector(const QList<SelectorWidgetMac *> &selectors)
{
    m_selectors = selectors;
}

QString SelectorWidgetMac::backgroundSource() const
{
    return m_background.isNull() ? QString() : QStringLiteral("image://selector/%1").arg(m_serial);
}

QString SelectorWidgetMac::requestBackground() const
{
    return SurfaceImageProvider::dataUrl(m_background.toImage());
}

// --- Mirroring ---------------------------------------------------------------------------------

void SelectorWidgetMac::changeSelectorPos(int x, int y)
{
    const QRect own = place();
    for (SelectorWidgetMac *other : qAsConst(m_selectors)) {
        if (other == this)
            continue;
        // With this window at (1920, 0), a local point (100, 50) goes out as (2020, 50); a window
        // at (0, 0, 1920, 1080) finds that beyond its width.
        other->setGlobalX(x + own.x());
        other->setGlobalY(y + own.y());
        other->setIsShowMagnified(false);
    }
    setIsShowMagnified(true);
}

void SelectorWidgetMac::setGlobalX(int gx)
{
    const QRect own = place();
    int local = gx - own.x();
    // Any position beyond this display becomes -5, just outside its left or top edge, instead of
    // being clamped to a border.
    if (local < 0 || local > own.width())
        local = -5;
    if (SurfaceSelector *surfaceSelector = selector())
        surfaceSelector->setX(local);
}

void SelectorWidgetMac::setGlobalY(int gy)
{
    const QRect own = place();
    int local = gy - own.y();
    if (local < 0 || local > own.height())
        local = -5;
    if (SurfaceSelector *surfaceSelector = selector())
        surfaceSelector->setY(local);
}

void SelectorWidgetMac::changeSelectorRect(const QRectF &gRect)
{
    // Kept in this window's coordinates for selectComplete(), which must therefore run on the
    // window where the selection was drawn.
    m_localSelection = gRect;
    const QRectF global = gRect.translated(place().topLeft());
    // The loop includes this window, so its own selector also gets the rectangle through
    // setGlobalRect().
    for (SelectorWidgetMac *selectorWindow : qAsConst(m_selectors))
        selectorWindow->setGlobalRect(global);
}

void SelectorWidgetMac::setGlobalRect(const QRectF &rect)
{
    const QRectF own(place());
    // A global rectangle (1800, 100, 300, 200) over a display at (1920, 0) leaves (0, 100, 180,
    // 200) here; with no overlap the part is the invalid rectangle (0, 0, -1, -1).
    const QRectF part =
        rect.intersects(own) ? (rect & own).translated(-own.topLeft()) : QRectF(0, 0, -1, -1);
    if (SurfaceSelector *surfaceSelector = selector())
        surfaceSelector->setGRect(rect, part);
}

void SelectorWidgetMac::setIsShowMagnified(bool show)
{
    if (SurfaceSelector *surfaceSelector = selector())
        surfaceSelector->setIsShowMagnified(show);
}

// --- Finishing ---------------------------------------------------------------------------------

void SelectorWidgetMac::selectComplete()
{
    const QRect own = place();
    // Normalising gives a positive size when the drag went up or to the left.
    const QRectF global = m_localSelection.translated(own.topLeft()).normalized();
    const QRect pixels = SurfaceWidget::integerRect(global);
    QRect desktop;
    int touched = 0;
    int last = -1;
    for (int i = 0; i < m_places.size(); ++i) {
        desktop |= m_places.at(i);
        if (m_places.at(i).intersects(pixels)) {
            ++touched;
            last = i;
        }
    }
    // With exactly one display touched, a display at (1920, 0) and the global selection (2000,
    // 100, 300, 200) yield (80, 100, 300, 200) with that display's shot; when no display or
    // several are touched, the composed path is taken.
    if (touched == 1) {
        const QRectF local = global.translated(-m_places.at(last).topLeft());
        const QRect rect(int(local.x()), int(local.y()), int(local.width()), int(local.height()));
        // value() falls back to this window when the selector list is shorter than the places.
        SelectorWidgetMac *owner = m_selectors.value(last, this);
        emit selectCompleted(last, rect, owner->background());
    } else {
        // One logical point a pixel, each display's shot at its place.
        QPixmap composed(desktop.size());
        // Parts of the bounding rectangle that no display covers, such as below a shorter display,
        // stay black.
        composed.fill(Qt::black);
        {
            QPainter painter(&composed);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            for (int k = 0; k < m_selectors.size() && k < m_places.size(); ++k)
                painter.drawPixmap(m_places.at(k).translated(-desktop.topLeft()),
                                   m_selectors.at(k)->background());
        }
        // The cut is measured from the desktop's top-left, which is not (0, 0) when displays lie
        // at negative coordinates.
        const QRect cut(int(global.x() - desktop.x()), int(global.y() - desktop.y()),
                        int(global.width()), int(global.height()));
        emit selectCompleted(composed.copy(cut));
    }
    close();
}

bool SelectorWidgetMac::close()
{
    // The flag stops the cascade: A closes B, B calls close() on A again, and A returns at once.
    // Nothing here clears it, so each window closes only once.
    if (m_closing)
        return true;
    m_closing = true;
    for (SelectorWidgetMac *other : qAsConst(m_selectors))
        if (other != this)
            other->close();
    return QQuickView::close();
}

void SelectorWidgetMac::keyPressEvent(QKeyEvent *event)
{
    // The scene gets the key first; Escape then closes all windows whether or not the scene
    // handled the key.
    QQuickView::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape) {
        qCDebug(lcCapture) << "void SelectorWidgetMac::keyPressEvent(QKeyEvent*) Escape";
        close();
    }
}
