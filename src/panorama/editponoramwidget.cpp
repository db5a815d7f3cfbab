/*
 * Hosts a frameless, always-on-top QML window for editing a finished picture, built on
 * CaptureHost. The constructor registers an image provider under "ponoram" and loads
 * EditPonoramPage.qml. setBackground stores the pixmap and gives its image both to that provider
 * and to the scene's ZPainterArea. It then bumps a serial so that backgroundSource yields a fresh
 * URL. paintArea looks the painter area up on every call, so each method copes with a page that
 * failed to load by getting null. renderOutput briefly sets the zoom to 100, renders, and restores
 * the zoom.
 */
#include "panorama/editponoramwidget.h"

#include "common/tracecategories.h"
#include "editor/editortools.h"
#include "editor/surfaceimageprovider.h"
#include "editor/zpainterarea.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

namespace {

// The scene's items are drawn below this z; the toolbar and the tooltip lie above it.
constexpr double kOutputMaxZ = 10000.0;

// With no primary screen the area falls back to 1280x800 at the origin, so the centring in
// setBackground and show still yields a position.
QRect availableArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

} // namespace

EditPonoramWidget::EditPonoramWidget(const QPixmap &pixmap, QObject *controller, QWindow *parent)
    : CaptureHost(parent), m_imageProvider(new SurfaceImageProvider)
{
    EditorTools::registerQmlTypes();
    engine()->addImageProvider(QStringLiteral("ponoram"), m_imageProvider);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        m_maxWidth = screen->geometry().width();
        m_maxHeight = screen->geometry().height();
    }
    // The ratio is truncated and raised to at least 1: 2.0 gives 2, 1.5 gives 1 and 0.5 gives 1,
    // so currentPixmapAcpectRatio is always a whole number of at least 1.
    m_ratio = qMax(1, int(pixmap.devicePixelRatio()));
    setSceneContext(controller);
    setObjectName(QStringLiteral("EditPonoramWindow"));
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeViewToRootObject);
    setSource(QUrl(QStringLiteral("qrc:/qml/qml/Window/EditPonoramPage.qml")));
    // Load errors are only logged. A page that did not load leaves paintArea null, and the methods
    // below then do nothing or return empty results.
    for (const QQmlError &error : errors())
        qCWarning(lcCapture) << error.toString();
    if (ZPainterArea *area = paintArea())
        connect(area, &ZPainterArea::usageEvent, this, &CaptureHost::usageEvent);
    // This runs after setSource, so the paint area exists and receives the image directly as well
    // as through the provider.
    setBackground(pixmap);
}

EditPonoramWidget::~EditPonoramWidget()
{
    engine()->removeImageProvider(QStringLiteral("ponoram"));
}

ZPainterArea *EditPonoramWidget::paintArea() const
{
    // The area is found by the object name paintArea, not cached, so it follows the current root
    // object and is null before a successful load.
    return rootObject() ? rootObject()->findChild<ZPainterArea *>(QStringLiteral("paintArea"))
                        : nullptr;
}

void EditPonoramWidget::setBackground(const QPixmap &pixmap)
{
    // The pixmap is centred within the area's size and raised by 50. For example, an area of
    // 1920x1040 and a pixmap of 800x600 give x = 960 - 400 = 560 and y = 520 - 300 - 50 = 170.
    const QRect area = availableArea();
    QWindow::setPosition(area.width() / 2 - pixmap.width() / 2,
                         area.height() / 2 - pixmap.height() / 2 - 50);
    // The controller hands the picture over twice (made with it, then shown): converting a
    // large picture once is enough.
    if (!m_background.isNull() && m_background.cacheKey() == pixmap.cacheKey())
        return;
    m_background = pixmap;
    const QImage image = pixmap.toImage();
    // A new serial gives backgroundSource a new URL, so the QML image does not reuse what it
    // cached for the previous picture.
    ++m_serial;
    // The provider and the paint area share the single conversion made above.
    m_imageProvider->setImage(image);
    if (ZPainterArea *area = paintArea())
        area->setBackground(image);
    // The signal is emitted only after the provider holds the new image, so a reload prompted by
    // backgroundSource fetches the new picture.
    emit backgroundChange();
}

QString EditPonoramWidget::backgroundSource() const
{
    return m_background.isNull() ? QString() : QStringLiteral("image://ponoram/%1").arg(m_serial);
}

QString EditPonoramWidget::requestBackground() const
{
    // Converts the whole current background on every call, unlike backgroundSource, which only
    // names it. With no background a null image is passed on.
    return SurfaceImageProvider::dataUrl(m_background.toImage());
}

void EditPonoramWidget::show()
{
    const QRect area = availableArea();
    // Unlike setBackground, this centres the window's own size and adds the area's offset. For
    // example, an area at (0, 28) of 1920x1052 and a 1000x700 window give x = 460 and y = 28 + 526
    // - 350 = 204.
    QWindow::setPosition(area.x() + area.width() / 2 - width() / 2,
                         area.y() + area.height() / 2 - height() / 2);
    present();
}

void EditPonoramWidget::move(int x, int y)
{
    // This is exposed to QML so the page itself can reposition the frameless window.
    setPosition(x, y);
}

QPixmap EditPonoramWidget::renderOutput()
{
    ZPainterArea *area = paintArea();
    // A page that did not load yields a null pixmap.
    if (!area || !rootObject())
        return QPixmap();
    // The picture at its own size, without selection handles, whatever the zoom shown; the
    // zoom comes back afterwards.
    area->uncheckAllItem();
    // The zoom shown is read from the root object and put back after rendering.
    const int zoom = rootObject()->property("zoom").toInt();
    QMetaObject::invokeMethod(rootObject(), "setZoom", Q_ARG(QVariant, 100));
    // Only scene items below kOutputMaxZ are rendered, so the toolbar and the tooltip stay out of
    // the output.
    const QImage image = area->renderRect(QRect(0, 0, int(area->width()), int(area->height())),
                                          kOutputMaxZ, true, false);
    QMetaObject::invokeMethod(rootObject(), "setZoom", Q_ARG(QVariant, zoom));
    return QPixmap::fromImage(image);
}

void EditPonoramWidget::keyPressEvent(QKeyEvent *event)
{
    QQuickView::keyPressEvent(event);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The QML scene sees each key first, then the editor's own keys. Only keys left unhandled
    // reach the Alt+F4 and Escape rules.
    if (handleEditorKey(event, modifiers))
        return;
    if (event->key() == Qt::Key_F4 && modifiers.testFlag(Qt::AltModifier)) {
        close();
    } else if (event->key() == Qt::Key_Escape) {
        // Escape works in two steps. With an item current it clears the selection; with nothing
        // current it closes the window.
        ZPainterArea *area = paintArea();
        if (area && area->currentItem())
            area->uncheckAllItem();
        else
            close();
    }
}

void EditPonoramWidget::keyReleaseEvent(QKeyEvent *event)
{
    QQuickView::keyReleaseEvent(event);
    ZPainterArea *area = paintArea();
    // Space re-selects the last module only when an item is current, the user is not typing into
    // text and the current item is not a Text item.
    if (event->key() == Qt::Key_Space && area && area->currentItem() && !typingIntoText() &&
        area->currentItem()->name() != QLatin1String("Text"))
        area->selectLastModule();
}
