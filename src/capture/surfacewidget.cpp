/*
 * Runs the capture window, a frameless, stay-on-top Qt Quick view that shows a frozen desktop
 * image under a QML scene holding the selector, the loupe and the drawing area. The constructor
 * registers the QML types, installs an image provider, optionally grabs the desktop and loads the
 * scene. setBackgroundImage later swaps the frozen image and pushes it to the provider, the
 * drawing area and backgroundChanged listeners. The window's key and mouse handlers work around
 * the scene's own: Escape and Return drive the close question, Space drives selector moving, and a
 * press inside a finished selection with no tool chosen drags it through moveRubber. The drawing
 * area is cached; the other items are looked up by object name on each use.
 */
#include "capture/surfacewidget.h"

#include "capture/magnifieritem.h"
#include "capture/surfaceselector.h"
#include "common/apppaths.h"
#include "common/crosscursor.h"
#include "common/tracecategories.h"
#include "editor/editortools.h"
#include "editor/items/textitem.h"
#include "editor/surfaceimageprovider.h"
#include "editor/zpainterarea.h"
#include "platform/platform.h"
#include "settings/setting.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QtMath>

namespace {

// Passed as the z argument to renderRect when the selection is rendered.
constexpr double kMaxZ = 50000.0;

QRect primaryGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen the result is an empty rectangle, so the primary getters return 0.
    return screen ? screen->geometry() : QRect();
}

bool showCloseConfirmation()
{
    // False when the setting is unset, since an invalid QVariant converts to false.
    return Setting::instance()->getValue(QStringLiteral("showCloseSurfaceWindow")).toBool();
}

} // namespace

SurfaceWidget::SurfaceWidget(QObject *controller, Grab grab)
{
    // The types must be registered before setSource loads the scene that uses them.
    EditorTools::registerQmlTypes();
    qmlRegisterType<SurfaceSelector>("ZeltoComponent", 1, 0, "SurfaceSelector");
    qmlRegisterType<MagnifierItem>("ZeltoComponent", 1, 0, "MagnifierItem");

    m_imageProvider = new SurfaceImageProvider;
    // The engine takes ownership of the provider; the raw pointer is kept so new images can be
    // pushed to it.
    engine()->addImageProvider(QStringLiteral("surface"), m_imageProvider);
    // With any other Grab value the background stays null until a background is set.
    if (grab == GrabNow)
        m_background = grabDesktopArea(desktopGeometry());
    m_imageProvider->setImage(m_background);

    setSceneContext(controller);
    QQmlContext *context = rootContext();
    context->setContextProperty(QStringLiteral("fullScreen"), false);
    context->setContextProperty(QStringLiteral("quickscreen"), false);

    emit isPonoramWorkChanged(false);

    setFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Opaque: the frozen desktop covers the whole window, and without an alpha channel the
    // frame is a plain copy into a 24-bit window instead of a blend into an ARGB one.
    QSurfaceFormat surfaceFormat = format();
    surfaceFormat.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    setFormat(surfaceFormat);
    // The root QML item follows the window's size.
    setResizeMode(QQuickView::SizeRootObjectToView);
    setColor(Qt::black);
    // Covers the whole virtual desktop until showOnWindow moves the window to a single screen.
    setGeometry(desktopGeometry());
    setSource(QUrl(QStringLiteral("qrc:/qml/qml/Window/SurfaceWindow.qml")));
    // Load errors are only logged. Scene items may then be missing, which the null checks here and
    // in selector() allow for.
    for (const QQmlError &error : errors())
        qCWarning(lcCapture) << error.toString();

    // Looked up once and kept. The other scene items are searched for each time they are needed.
    m_paintArea = rootObject()
                      ? rootObject()->findChild<ZPainterArea *>(QStringLiteral("ZPainterArea"))
                      : nullptr;
    if (m_paintArea) {
        m_paintArea->setBackground(m_background);
        connect(m_paintArea, &ZPainterArea::usageEvent, this, &SurfaceWidget::usageEvent);
    }
    setCursor(crossCursor());
}

SurfaceWidget::~SurfaceWidget() = default;

void SurfaceWidget::grabBackground()
{
    setBackgroundImage(grabDesktopArea(desktopGeometry()));
}

QPixmap SurfaceWidget::createBackground(int index) const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // An index outside the screen list grabs the whole desktop. The pixmap takes the application's
    // device pixel ratio.
    const QRect area =
        index >= 0 && index < screens.size() ? screens.at(index)->geometry() : desktopGeometry();
    QPixmap pixmap = QPixmap::fromImage(grabDesktopArea(area));
    pixmap.setDevicePixelRatio(qApp->devicePixelRatio());
    return pixmap;
}

// --- Background --------------------------------------------------------------------------------

QPixmap SurfaceWidget::background() const
{
    // Made on demand: most captures never need the pixmap form.
    if (m_backgroundPixmap.isNull() && !m_background.isNull())
        m_backgroundPixmap = QPixmap::fromImage(m_background);
    // Null while there is no background.
    return m_backgroundPixmap;
}

void SurfaceWidget::setBackground(const QPixmap &pxm)
{
    QImage image = pxm.toImage();
    // The pixmap's device pixel ratio is copied onto the image before it is handed on.
    image.setDevicePixelRatio(pxm.devicePixelRatio());
    setBackgroundImage(std::move(image));
}

void SurfaceWidget::setBackgroundImage(QImage image)
{
    // One buffer serves the scene, the loupe and the rendering: the pixmap takes the grabbed
    // image over and the image is read back from it without a copy.
    const qreal ratio = image.devicePixelRatio();
    m_backgroundPixmap = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
    // The ratio is applied again on the image read back from the pixmap.
    m_background = m_backgroundPixmap.toImage();
    m_background.setDevicePixelRatio(ratio);
    // A new serial gives backgroundSource a new URL, so QML requests the image again instead of
    // reusing its cached copy.
    ++m_backgroundSerial;
    m_imageProvider->setImage(m_background);
    if (m_paintArea)
        m_paintArea->setBackground(m_background);
    // Emitted last, when the provider and the drawing area already hold the new image.
    emit backgroundChanged(background());
}

QString SurfaceWidget::backgroundSource() const
{
    // Empty while there is no background, so QML has nothing to load.
    if (m_background.isNull())
        return QString();
    return QStringLiteral("image://surface/%1").arg(m_backgroundSerial);
}

QString SurfaceWidget::requestBackground() const
{
    // The same image as a data URL rather than an image-provider URL.
    return SurfaceImageProvider::dataUrl(m_background);
}

// --- Showing -----------------------------------------------------------------------------------

void SurfaceWidget::show()
{
    // A window prepared ahead of time read the drawing settings when it was made.
    if (m_paintArea)
        m_paintArea->readDrawingSettings();
    // The drawing settings were re-read first, so the first frame uses the current ones.
    showWindow(this);
    // Until the scene's first frame is rendered, the X server shows the frozen desktop as that
    // frame begins: dimmed all over, nothing selected yet.
    SurfaceSelector *surfaceSelector = selector();
    // Only while nothing is selected and not in full-screen mode, which is the all-dimmed state
    // the pre-frame image shows.
    if (!m_fullscreen && surfaceSelector && !surfaceSelector->isCompleteSelectRect())
        presentDimmedDesktop(this, m_background, SurfaceSelector::dimmingColor());
}

void SurfaceWidget::present()
{
    show();
    // Shows the window, then takes the application focus.
    appFocus();
}

void SurfaceWidget::showOnWindow(int index, const QRect &rect, const QPixmap &pxm)
{
    qCDebug(lcCapture) << "void SurfaceWidget::showOnWindow(int, QRect, QPixmap)" << index << rect;
    // Replaces any earlier content of screen_info.log with the index and rectangle. A failed open
    // is skipped.
    QFile info(appDataPath + QStringLiteral("/screen_info.log"));
    if (info.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        info.write(QStringLiteral("index = %1\nrect = %2:%3 %4x%5")
                       .arg(index)
                       .arg(rect.x())
                       .arg(rect.y())
                       .arg(rect.width())
                       .arg(rect.height())
                       .toUtf8());
    }
    const QList<QScreen *> screens = QGuiApplication::screens();
    // An index outside the screen list keeps the current screen and geometry.
    if (index >= 0 && index < screens.size()) {
        // On its own display (a separate X screen is a screen of its own), at its size.
        setScreen(screens.at(index));
        setGeometry(screens.at(index)->geometry());
    }
    // The background is set before showing, so the first frame already has it.
    setBackground(pxm);
    QQuickView::show();
    raise();
    // The rectangle becomes the finished selection: the selector enters its done phase and shows
    // the toolbar.
    if (SurfaceSelector *surfaceSelector = selector())
        surfaceSelector->setRubberRect(QRectF(rect));
}

void SurfaceWidget::setFullscreen(bool fullscreen)
{
    m_fullscreen = fullscreen;
    if (SurfaceSelector *surfaceSelector = selector()) {
        // The selector selects the whole item at once when it already has a size.
        surfaceSelector->setFullScreen(fullscreen);
        surfaceSelector->update();
    }
}

void SurfaceWidget::setQuickScreen(bool quick)
{
    m_quick = quick;
}

bool SurfaceWidget::event(QEvent *event)
{
    // A window built ahead of time sits below every window created since, and mapping does
    // not restack it; windows that bypass the window manager get no focus of their own. So once
    // it is on the screen it goes to the top and takes the keyboard.
    if (event->type() == QEvent::Expose && isExposed() && !m_keyboardGrabbed) {
        raise();
        requestActivate();
        // Records whether the grab succeeded. A failed grab is retried on the next expose event.
        m_keyboardGrabbed = setKeyboardGrabEnabled(true);
    }
    return CaptureHost::event(event);
}

// --- Scene items -------------------------------------------------------------------------------

SurfaceSelector *SurfaceWidget::selector() const
{
    // Null before the scene loads or when no item has this name; findChild searches the whole
    // subtree.
    return rootObject()
               ? rootObject()->findChild<SurfaceSelector *>(QStringLiteral("SurfaceSelector"))
               : nullptr;
}

ZPainterArea *SurfaceWidget::paintArea() const
{
    return m_paintArea;
}

void SurfaceWidget::setPaintArea(ZPainterArea *area)
{
    m_paintArea = area;
}

MagnifierItem *SurfaceWidget::magnifier() const
{
    SurfaceSelector *surfaceSelector = selector();
    // The loupe is looked up beneath the selector, not under the root.
    return surfaceSelector
               ? surfaceSelector->findChild<MagnifierItem *>(QStringLiteral("MagnifierItem"))
               : nullptr;
}

QRect SurfaceWidget::integerRect(const QRectF &rect)
{
    // qRound rounds halves up; selections round halves away from zero.
    const auto round = [](qreal v) {
        return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
    };
    // QRect's right and bottom are inclusive, hence the -1. x 10.5 with width 20 gives 11..30,
    // which is 20 wide; x -0.5 gives -1.
    return QRect(QPoint(round(rect.x()), round(rect.y())),
                 QPoint(round(rect.x() + rect.width()) - 1, round(rect.y() + rect.height()) - 1));
}

QRect SurfaceWidget::selectRect() const
{
    SurfaceSelector *surfaceSelector = selector();
    // A null QRect when there is no selector.
    return surfaceSelector ? integerRect(surfaceSelector->rubberRect()) : QRect();
}

QPixmap SurfaceWidget::renderRubberRect()
{
    // No drawing area means no render, so a null pixmap is returned.
    if (!m_paintArea)
        return QPixmap();
    // Clears the item selection before the selected area of the drawing area is rendered.
    m_paintArea->uncheckAllItem();
    m_paintArea->update();
    return QPixmap::fromImage(m_paintArea->renderRect(selectRect(), kMaxZ, true, false));
}

void SurfaceWidget::setEnableMask(bool enable)
{
    SurfaceSelector *surfaceSelector = selector();
    if (!surfaceSelector)
        return;
    qCDebug(lcCapture) << "void SurfaceWidget::setEnableMask(bool)" << enable;
    m_maskEnabled = enable;
    if (enable) {
        // The window mask covers the window minus the selection, so input inside the selection
        // passes to what lies beneath the window.
        setMask(QRegion(QRect(QPoint(0, 0), size())).xored(QRegion(selectRect())));
        update();
    } else {
        // Restores a mask of the whole desktop's size.
        setMask(QRegion(QRect(QPoint(0, 0), desktopGeometry().size())));
    }
}

QRect SurfaceWidget::toolbarScreen(int x, int y, int width, int height) const
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->geometry();
    // Gives the size, placed at 0,0, of the shortest screen that the area touches.
    return smallestScreenFor(screens, QRect(x, y, width, height));
}

QRect SurfaceWidget::smallestScreenFor(const QList<QRect> &screens, const QRect &area)
{
    const QRect *best = nullptr;
    for (const QRect &screen : screens) {
        // With 1920x1080 at 0,0 and 1280x1024 at 1920,0, an area across both gives QRect(0, 0,
        // 1280, 1024). When heights tie, the first screen wins. An area touching no screen gives
        // an empty rectangle.
        if (screen.intersects(area) && (!best || screen.height() < best->height()))
            best = &screen;
    }
    return best ? QRect(0, 0, best->width(), best->height()) : QRect();
}

// --- Properties --------------------------------------------------------------------------------

void SurfaceWidget::setVisibleCloseWindow(bool visible)
{
    if (m_visibleCloseWindow == visible)
        return;
    m_visibleCloseWindow = visible;
    emit visibleCloseWindowChanged(visible);
}

int SurfaceWidget::primaryX() const
{
    return primaryGeometry().x();
}

int SurfaceWidget::primaryY() const
{
    return primaryGeometry().y();
}

int SurfaceWidget::primaryWidth() const
{
    return primaryGeometry().width();
}

int SurfaceWidget::primaryHeight() const
{
    return primaryGeometry().height();
}

bool SurfaceWidget::isCommandModified() const
{
    // Reads the live modifier state, so the value is current when QML re-reads it after
    // isCommandModifiedChanged.
    return liveModifiers().testFlag(Qt::ControlModifier);
}

// --- Actions -----------------------------------------------------------------------------------

void SurfaceWidget::checkProperties()
{
    // Only in quick mode does this emit uploadedScreen.
    if (m_quick)
        emit uploadedScreen();
}

// --- Keys --------------------------------------------------------------------------------------

void SurfaceWidget::copyColour()
{
    const MagnifierItem *loupe = magnifier();
    const QString colour = loupe ? loupe->currentColor() : QString();
    // Copies the loupe's colour text minus its first character, then closes. With no loupe the
    // clipboard gets an empty string.
    QGuiApplication::clipboard()->setText(colour.mid(1));
    close();
}

EditorKeyState SurfaceWidget::keyState() const
{
    EditorKeyState state = CaptureHost::keyState();
    const QRect selection = selectRect();
    // The selection counts as empty only when both sides are 0.
    state.selectionEmpty = selection.width() == 0 && selection.height() == 0;
    const SurfaceSelector *surfaceSelector = selector();
    state.selectionComplete = surfaceSelector && surfaceSelector->isCompleteSelectRect();
    return state;
}

void SurfaceWidget::keyPressEvent(QKeyEvent *event)
{
    // The scene gets the key first. The window's own rules below apply whether or not the scene
    // accepted it.
    QQuickView::keyPressEvent(event);
    // Any press may change Ctrl, so QML re-reads isCommandModified.
    emit isCommandModifiedChanged();

    const int key = event->key();
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    // While the close question is open, only Return (closes) and Escape (dismisses it when
    // confirmations are on) act.
    if (m_visibleCloseWindow) {
        if (isReturn)
            close();
        else if (key == Qt::Key_Escape && showCloseConfirmation())
            setVisibleCloseWindow(false);
        return;
    }

    const Qt::KeyboardModifiers modifiers = liveModifiers();
    // Editor keys win over Alt+F4, Escape and Space.
    if (handleEditorKey(event, modifiers))
        return;

    if (key == Qt::Key_F4 && modifiers.testFlag(Qt::AltModifier)) {
        close();
        return;
    }
    if (key == Qt::Key_Escape) {
        handleEscape();
        return;
    }

    SurfaceSelector *surfaceSelector = selector();
    // Space starts a move only while the selection is still being drawn. Auto-repeats are skipped.
    if (key == Qt::Key_Space && !event->isAutoRepeat() && surfaceSelector &&
        !surfaceSelector->isCompleteSelectRect())
        surfaceSelector->setMoveSelector(true);
}

bool SurfaceWidget::closeToolBarMenu()
{
    QObject *toolBar =
        rootObject() ? rootObject()->property("toolBar").value<QObject *>() : nullptr;
    // True only when an open toolbar menu was asked to hide.
    if (!toolBar || !toolBar->property("showMenu").toBool())
        return false;
    QMetaObject::invokeMethod(toolBar, "hideMenu");
    return true;
}

void SurfaceWidget::handleEscape()
{
    // An open menu is what Escape closes first, as anywhere else.
    if (closeToolBarMenu())
        return;
    // With confirmations off, Escape closes at once, even with a selection or a text in progress.
    if (!showCloseConfirmation()) {
        close();
        return;
    }
    // A text being typed into ends its typing first; the capture is not put at risk.
    if (m_paintArea && (m_paintArea->checkItem() || typingIntoText())) {
        m_paintArea->uncheckAllItem();
        return;
    }
    const QRect selection = selectRect();
    // A non-empty selection brings up the close question; with nothing selected the window closes.
    if (selection.width() != 0 || selection.height() != 0) {
        qCDebug(lcCapture) << "Escape with a selection: asking before closing";
        setVisibleCloseWindow(true);
        return;
    }
    close();
}

void SurfaceWidget::keyReleaseEvent(QKeyEvent *event)
{
    QQuickView::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Space) {
        SurfaceSelector *surfaceSelector = selector();
        // Mirrors the press: only a real Space release during drawing ends the move.
        if (!event->isAutoRepeat() && surfaceSelector && !surfaceSelector->isCompleteSelectRect())
            surfaceSelector->setMoveSelector(false);
        // Space typed into a text stays in the text; a text that is not being edited lets
        // Space switch tools like any other item.
        if (m_paintArea && m_paintArea->currentItem() && !typingIntoText())
            m_paintArea->selectLastModule();
    }
    // Modifiers may have changed, so QML re-reads isCommandModified.
    emit isCommandModifiedChanged();
}

// --- Mouse -------------------------------------------------------------------------------------

void SurfaceWidget::mousePressEvent(QMouseEvent *event)
{
    // The close question takes the input while it is open (the scene shields the rest).
    if (m_visibleCloseWindow) {
        QQuickView::mousePressEvent(event);
        return;
    }
    // A click anywhere but on the text being typed into ends the typing, so the next letter
    // picks a tool again.
    if (typingIntoText()) {
        const QQuickItem *text = m_paintArea->currentItem();
        // The press is mapped into the text item's coordinates before the hit test.
        if (!text->contains(text->mapFromScene(event->localPos())))
            m_paintArea->uncheckAllItem();
    }
    // The last position is the reference for the move deltas in mouseMoveEvent.
    m_lastPos = event->pos();
    m_pressed = true;
    m_moving = false;
    SurfaceSelector *surfaceSelector = selector();
    // A drag of the selection starts only with no drawing tool chosen, a finished selection and a
    // press inside it. The cursor stays a closed hand until release.
    if (m_paintArea && m_paintArea->currentModuleName().isEmpty() && surfaceSelector &&
        surfaceSelector->isCompleteSelectRect() && selectRect().contains(event->pos())) {
        m_moving = true;
        setCursor(Qt::ClosedHandCursor);
    }
    // The press still reaches the scene afterwards.
    QQuickView::mousePressEvent(event);
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent *event)
{
    SurfaceSelector *surfaceSelector = selector();
    if (!m_visibleCloseWindow && m_moving && m_pressed && surfaceSelector && m_paintArea &&
        m_paintArea->currentModuleName().isEmpty()) {
        // Moves by the travel since the last event: a selection at 100,100 with travel (5, -3)
        // goes to 105,97. The event is consumed and not passed to the scene.
        const QPoint travel = event->pos() - m_lastPos;
        const QRectF rect = surfaceSelector->rubberRect();
        surfaceSelector->moveRubber(int(rect.x()) + travel.x(), int(rect.y()) + travel.y());
        m_lastPos = event->pos();
        return;
    }
    QQuickView::mouseMoveEvent(event);
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_moving)
        setCursor(crossCursor());
    m_pressed = false;
    m_moving = false;
    const QRect selection = selectRect();
    // A right-button release with a non-empty selection, while no close question is open, emits
    // uploadedScreen after the scene has handled the release.
    const bool accept = !m_visibleCloseWindow && event->button() == Qt::RightButton &&
                        (selection.width() != 0 || selection.height() != 0);
    QQuickView::mouseReleaseEvent(event);
    if (accept)
        emit uploadedScreen();
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    SurfaceSelector *surfaceSelector = m_visibleCloseWindow ? nullptr : selector();
    if (surfaceSelector) {
        const QRectF rect = surfaceSelector->rubberRect();
        // Adds 1 to both sides, because qFuzzyCompare cannot compare a value with 0.
        const auto same = [](qreal a, qreal b) { return qFuzzyCompare(1.0 + a, 1.0 + b); };
        // A selection covering the whole window goes back to the crosshair phase, and an empty one
        // expands to the whole item. Any other selection is left as it is.
        if (same(rect.x(), 0) && same(rect.y(), 0) && same(rect.width(), width()) &&
            same(rect.height(), height()))
            surfaceSelector->collapseFromFullScreen();
        else if (rect.width() == 0 && rect.height() == 0)
            surfaceSelector->expandToFullScreen();
    }
    QQuickView::mouseDoubleClickEvent(event);
}
