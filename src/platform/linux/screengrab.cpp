#include "platform/platform.h"

#include "common/tracecategories.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QX11Info>

#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace {

// The X server leaves the pad byte of 24-bit pixels undefined; QImage::Format_RGB32 wants 0xff.
void setOpaque(QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    const qsizetype stride = image.bytesPerLine();
    uchar *bits = image.bits();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(bits + y * stride);
        for (int x = 0; x < width; ++x)
            line[x] |= 0xff000000u;
    }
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

void detachSegment(void *memory)
{
    shmdt(memory);
}

// One shared-memory round trip: the server writes the pixels straight into our memory, and
// the image keeps that memory until it is released.
QImage grabShared(xcb_connection_t *connection, xcb_window_t root, const QRect &area)
{
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!shm || !shm->present)
        return QImage();

    const size_t bytes = size_t(area.width()) * size_t(area.height()) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return QImage();
    void *memory = shmat(id, nullptr, 0);
    // Marked for removal now: it disappears once both sides have detached, even after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void *>(-1))
        return QImage();

    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    if (xcb_generic_error_t *error =
            xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 0))) {
        // A remote X server cannot see our memory.
        std::free(error);
        shmdt(memory);
        return QImage();
    }
    xcb_generic_error_t *error = nullptr;
    xcb_shm_get_image_reply_t *reply = xcb_shm_get_image_reply(
        connection,
        xcb_shm_get_image_unchecked(connection, root, area.x(), area.y(), area.width(),
                                    area.height(), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
        &error);
    xcb_shm_detach(connection, segment);
    std::free(error);
    if (!reply) {
        shmdt(memory);
        return QImage();
    }
    std::free(reply);
    return QImage(static_cast<uchar *>(memory), area.width(), area.height(), area.width() * 4,
                  QImage::Format_RGB32, detachSegment, memory);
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

QImage grabDesktopArea(const QRect &area)
{
    if (area.isEmpty())
        return QImage();
    if (!QX11Info::isPlatformX11() || !rootIsTrueColor32(QX11Info::connection())) {
        // Other platforms and unusual visuals: the toolkit's own grab.
        QScreen *primary = QGuiApplication::primaryScreen();
        return primary ? primary->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                       : QImage();
    }
    xcb_connection_t *connection = QX11Info::connection();
    const xcb_window_t root = QX11Info::appRootWindow();
    const QRect pixels = physical(area);
    QImage image = grabShared(connection, root, pixels);
    if (image.isNull())
        image = grabPlain(connection, root, pixels);
    if (image.isNull()) {
        qCWarning(lcPlatform) << "cannot read the screen area" << area;
        return image;
    }
    setOpaque(image);
    image.setDevicePixelRatio(qApp->devicePixelRatio());
    return image;
}

QPixmap macCreateScreenShot(int index)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        return QPixmap();
    QScreen *screen = screens.at(index);
    QPixmap shot = QPixmap::fromImage(grabDesktopArea(screen->geometry()));
    shot.setDevicePixelRatio(screen->devicePixelRatio());
    return shot;
}
