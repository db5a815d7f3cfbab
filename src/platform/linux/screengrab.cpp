#include "platform/platform.h"

#include "common/tracecategories.h"
#include "platform/portalscreenshot.h"
#include "platform/waylandscreencopy.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <QX11Info>

#include <algorithm>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <vector>
#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace {

// The X server leaves the pad byte of 24-bit pixels undefined; QImage::Format_RGB32 wants 0xff.
void setOpaque(uchar *bits, int width, int height, qsizetype stride)
{
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(bits + y * stride);
        for (int x = 0; x < width; ++x)
            line[x] |= 0xff000000u;
    }
}

void setOpaque(QImage &image)
{
    setOpaque(image.bits(), image.width(), image.height(), image.bytesPerLine());
}

bool rootIsTrueColor32(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int screen = QX11Info::appScreen();
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem || (it.data->root_depth != 24 && it.data->root_depth != 32))
        return false;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem;
         xcb_format_next(&f)) {
        if (f.data->depth == it.data->root_depth)
            return f.data->bits_per_pixel == 32;
    }
    return false;
}

// Grabs whose shared memory the server still has attached, for presentDimmedDesktop(); the
// last copy of an image may be released on any thread, and as late as the program's exit.
QMutex &segmentsMutex()
{
    static auto *mutex = new QMutex;
    return *mutex;
}

QHash<const void *, xcb_shm_seg_t> &attachedSegments()
{
    static auto *segments = new QHash<const void *, xcb_shm_seg_t>;
    return *segments;
}

void detachFromServer(xcb_shm_seg_t segment)
{
    // After the application is gone the server has dropped the connection and its segments.
    if (QCoreApplication::instance() && QX11Info::isPlatformX11()) {
        if (xcb_connection_t *connection = QX11Info::connection()) {
            xcb_shm_detach(connection, segment);
            xcb_flush(connection);
        }
    }
}

void detachSegment(void *memory)
{
    {
        QMutexLocker lock(&segmentsMutex());
        const auto it = attachedSegments().constFind(memory);
        if (it != attachedSegments().constEnd()) {
            detachFromServer(it.value());
            attachedSegments().erase(it);
        }
    }
    shmdt(memory);
}

// The server writes the pixels straight into our shared memory, and the image keeps that
// memory until it is released. A fresh 4K segment costs about as much to fault in as the
// server takes to fill it, so the work goes in bands: while the server fills one band, this
// side maps the pages of the next and makes the previous one opaque.
QImage grabShared(xcb_connection_t *connection, xcb_window_t root, const QRect &area)
{
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!shm || !shm->present)
        return QImage();

    const qsizetype stride = qsizetype(area.width()) * 4;
    const size_t bytes = size_t(stride) * size_t(area.height());
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return QImage();
    void *memory = shmat(id, nullptr, 0);
    // Marked for removal now: it disappears once both sides have detached, even after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void *>(-1))
        return QImage();
    auto *bits = static_cast<uchar *>(memory);

    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    if (xcb_generic_error_t *error =
            xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 0))) {
        // A remote X server cannot see our memory.
        std::free(error);
        shmdt(memory);
        return QImage();
    }

    constexpr int kBands = 8;
    const int bandHeight = (area.height() + kBands - 1) / kBands;
    const auto bandRows = [&](int band) {
        return std::max(0, std::min(bandHeight, area.height() - band * bandHeight));
    };
    const auto populate = [&](int band) {
        // Faults the band's pages in with one call instead of one fault per page.
        madvise(bits + size_t(band) * bandHeight * stride, size_t(bandRows(band)) * stride,
                MADV_POPULATE_WRITE);
    };
    const auto request = [&](int band) {
        return xcb_shm_get_image_unchecked(
            connection, root, area.x(), area.y() + band * bandHeight, area.width(), bandRows(band),
            ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, uint32_t(size_t(band) * bandHeight * stride));
    };
    populate(0);
    std::vector<xcb_shm_get_image_cookie_t> cookies;
    cookies.push_back(request(0));
    xcb_flush(connection);
    bool complete = true;
    for (int band = 0; band < kBands && bandRows(band) > 0; ++band) {
        if (band + 1 < kBands && bandRows(band + 1) > 0) {
            populate(band + 1);
            cookies.push_back(request(band + 1));
            xcb_flush(connection);
        }
        xcb_generic_error_t *error = nullptr;
        xcb_shm_get_image_reply_t *reply =
            xcb_shm_get_image_reply(connection, cookies.at(band), &error);
        complete = complete && reply;
        std::free(reply);
        std::free(error);
        if (complete)
            setOpaque(bits + size_t(band) * bandHeight * stride, area.width(), bandRows(band),
                      stride);
    }
    if (!complete) {
        xcb_shm_detach(connection, segment);
        shmdt(memory);
        return QImage();
    }
    // Left attached: presentDimmedDesktop() draws from it, then lets go of it.
    {
        QMutexLocker lock(&segmentsMutex());
        attachedSegments().insert(memory, segment);
    }
    return QImage(bits, area.width(), area.height(), stride, QImage::Format_RGB32, detachSegment,
                  memory);
}

QImage grabPlain(xcb_connection_t *connection, xcb_window_t root, const QRect &area)
{
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        connection,
        xcb_get_image_unchecked(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, area.x(), area.y(),
                                area.width(), area.height(), ~0u),
        nullptr);
    if (!reply)
        return QImage();
    QImage image(area.width(), area.height(), QImage::Format_RGB32);
    const uchar *data = xcb_get_image_data(reply);
    const int stride = area.width() * 4;
    if (xcb_get_image_data_length(reply) >= stride * area.height()) {
        for (int y = 0; y < area.height(); ++y)
            memcpy(image.scanLine(y), data + y * stride, size_t(stride));
    } else {
        image = QImage();
    }
    std::free(reply);
    return image;
}

QRect physical(const QRect &logical)
{
    const qreal ratio = qApp->devicePixelRatio();
    return QRect((logical.topLeft() * ratio), logical.size() * ratio);
}

} // namespace

namespace {

// The area of one root window (one X screen).
QImage grabRootArea(xcb_window_t root, const QRect &area)
{
    xcb_connection_t *connection = QX11Info::connection();
    const QRect pixels = physical(area);
    QImage image = grabShared(connection, root, pixels);
    if (image.isNull()) {
        image = grabPlain(connection, root, pixels);
        if (image.isNull()) {
            qCWarning(lcPlatform) << "cannot read the screen area" << area;
            return image;
        }
        setOpaque(image);
    }
    image.setDevicePixelRatio(qApp->devicePixelRatio());
    return image;
}

bool grabsThroughX11()
{
    return QX11Info::isPlatformX11() && rootIsTrueColor32(QX11Info::connection());
}

} // namespace

namespace {

QString &grabError()
{
    static QString error;
    return error;
}

// `area` (logical) cut from a picture of the layout `layout`, at the picture's pixel ratio.
QImage cutFromLayout(const QImage &shot, const QRect &layout, const QRect &area)
{
    const qreal ratio = layout.width() > 0 ? qreal(shot.width()) / layout.width() : 1.0;
    const QRect pixels((area.topLeft() - layout.topLeft()) * ratio, area.size() * ratio);
    QImage image = pixels == shot.rect() ? shot : shot.copy(pixels);
    image = std::move(image).convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

// The desktop portal: one shot of the whole layout, through an outside program and a file.
QImage grabThroughPortal(const QRect &area)
{
    PortalScreenshot portal;
    QImage shot = portal.take();
    grabError() = portal.error();
    if (shot.isNull()) {
        qCWarning(lcPlatform).noquote() << grabError();
        return shot;
    }
    qCDebug(lcPlatform) << "frozen screen through the desktop portal";
    return cutFromLayout(shot, desktopGeometry(), area);
}

// A wlroots compositor copies its outputs straight to us; anywhere else, or when the copy
// fails or does not match the layout the toolkit knows, the portal.
QImage grabOnWayland(const QRect &area)
{
    WaylandScreencopy screencopy;
    if (screencopy.connectToCompositor() &&
        WaylandScreencopy::chosenFor(screencopy.globals(), qgetenv("ZELTO_WAYLAND_GRAB"))) {
        const QList<WaylandScreencopy::Output> outputs = screencopy.capture();
        QRect layout;
        const QImage shot = WaylandScreencopy::layout(outputs, &layout);
        if (!outputs.isEmpty() && layout == desktopGeometry()) {
            grabError().clear();
            qCDebug(lcPlatform) << "frozen screen through screencopy";
            return cutFromLayout(shot, layout, area);
        }
        qCWarning(lcPlatform).noquote()
            << "screencopy:"
            << (outputs.isEmpty() ? screencopy.error()
                                  : QStringLiteral("the outputs do not match the desktop"))
            << "- asking the desktop portal";
    }
    return grabThroughPortal(area);
}

} // namespace

QString lastGrabError()
{
    return grabError();
}

QImage grabDesktopArea(const QRect &area)
{
    if (area.isEmpty())
        return QImage();
    if (sessionBackend() == SessionBackend::Wayland && !QX11Info::isPlatformX11())
        return grabOnWayland(area);
    grabError().clear();
    if (!grabsThroughX11()) {
        // Other platforms and unusual visuals: the toolkit's own grab.
        QScreen *primary = QGuiApplication::primaryScreen();
        return primary ? primary->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                       : QImage();
    }
    return grabRootArea(QX11Info::appRootWindow(), area);
}

namespace {

// The picture format of a visual, asked of the server once per visual.
xcb_render_pictformat_t pictureFormat(xcb_connection_t *connection, xcb_visualid_t visual)
{
    static QHash<xcb_visualid_t, xcb_render_pictformat_t> formats;
    const auto known = formats.constFind(visual);
    if (known != formats.constEnd())
        return known.value();
    xcb_render_pictformat_t format = XCB_NONE;
    xcb_render_query_pict_formats_reply_t *reply = xcb_render_query_pict_formats_reply(
        connection, xcb_render_query_pict_formats(connection), nullptr);
    if (reply) {
        for (auto screen = xcb_render_query_pict_formats_screens_iterator(reply);
             screen.rem && !format; xcb_render_pictscreen_next(&screen)) {
            for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data);
                 depth.rem && !format; xcb_render_pictdepth_next(&depth)) {
                for (auto v = xcb_render_pictdepth_visuals_iterator(depth.data); v.rem;
                     xcb_render_pictvisual_next(&v)) {
                    if (v.data->visual == visual) {
                        format = v.data->format;
                        break;
                    }
                }
            }
        }
        std::free(reply);
    }
    formats.insert(visual, format);
    return format;
}

// Rounded as the toolkit premultiplies, so the scene's own frame paints the same pixels.
quint16 premultiplied(int channel, int alpha)
{
    return quint16((channel * alpha + 127) / 255 * 257);
}

} // namespace

bool presentDimmedDesktop(QWindow *window, const QImage &desktop, const QColor &dim)
{
    if (!window || desktop.isNull() || !QX11Info::isPlatformX11())
        return false;
    xcb_shm_seg_t segment = 0;
    {
        QMutexLocker lock(&segmentsMutex());
        const auto it = attachedSegments().constFind(desktop.constBits());
        if (it == attachedSegments().constEnd())
            return false;
        segment = it.value();
        attachedSegments().erase(it);
    }
    xcb_connection_t *connection = QX11Info::connection();
    const xcb_window_t target = xcb_window_t(window->winId());
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, target), nullptr);
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, target), nullptr);
    const xcb_render_pictformat_t format =
        attributes ? pictureFormat(connection, attributes->visual) : XCB_NONE;
    const bool plain = geometry && geometry->depth == 24 && format != XCB_NONE;
    const int width = geometry ? std::min<int>(geometry->width, desktop.width()) : 0;
    const int height = geometry ? std::min<int>(geometry->height, desktop.height()) : 0;
    std::free(geometry);
    std::free(attributes);
    if (plain && width > 0 && height > 0) {
        const xcb_gcontext_t gc = xcb_generate_id(connection);
        const uint32_t noExposures = 0;
        xcb_create_gc(connection, gc, target, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        xcb_shm_put_image(connection, target, gc, quint16(desktop.width()),
                          quint16(desktop.height()), 0, 0, quint16(width), quint16(height), 0, 0,
                          24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
        xcb_free_gc(connection, gc);

        const xcb_render_picture_t picture = xcb_generate_id(connection);
        xcb_render_create_picture(connection, picture, target, format, 0, nullptr);
        const int alpha = dim.alpha();
        const xcb_render_color_t colour = {premultiplied(dim.red(), alpha),
                                           premultiplied(dim.green(), alpha),
                                           premultiplied(dim.blue(), alpha), quint16(alpha * 257)};
        const xcb_rectangle_t all = {0, 0, quint16(width), quint16(height)};
        xcb_render_fill_rectangles(connection, XCB_RENDER_PICT_OP_OVER, picture, colour, 1, &all);
        xcb_render_free_picture(connection, picture);
    }
    // The server copies the pixels when it reaches the request, so it may let go after it.
    xcb_shm_detach(connection, segment);
    xcb_flush(connection);
    return plain;
}

QPixmap macCreateScreenShot(int index)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        return QPixmap();
    QScreen *screen = screens.at(index);
    // A separate X screen has a root window of its own, with its own (0, 0). Qt lists the
    // displays X screen by X screen, so the screen's number is the count of the groups of
    // displays (one desktop each) before it.
    const bool ownRoot = displaysAreSeparateScreens();
    int xScreen = 0;
    for (int i = 1; i <= index; ++i)
        if (!screens.at(i)->virtualSiblings().contains(screens.at(i - 1)))
            ++xScreen;
    QPixmap shot = QPixmap::fromImage(
        ownRoot && grabsThroughX11()
            ? grabRootArea(QX11Info::appRootWindow(xScreen), QRect(QPoint(), screen->size()))
            : grabDesktopArea(screen->geometry()));
    shot.setDevicePixelRatio(screen->devicePixelRatio());
    return shot;
}
