/*
 * Captures every Wayland output through the wlroots screencopy protocol into shared-memory images
 * and can join them into one desktop picture. connectToCompositor binds wl_shm, the outputs and
 * the screencopy manager over two roundtrips. capture then asks for one frame per output: the
 * frame's buffer event creates a memfd-backed wl_buffer and requests the copy, and
 * dispatchUntilAnswered pumps events until each head is Ready or Failed or the time runs out.
 * Finished mappings are handed over to QImages, and layout places those images by output position
 * at the highest scale.
 */
#include "platform/waylandscreencopy.h"

#include "common/tracecategories.h"

#include <QElapsedTimer>
#include <QPainter>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// The two interfaces of the wlroots screencopy protocol (version 1 is all we bind), described
// for libwayland from the protocol's published request and event lists: the manager creates
// one frame object per output capture; the frame names the buffer it wants (`buffer`), we
// `copy` into one, and it answers `ready` or `failed`, after `flags` (bit 0: rows bottom up).
namespace {

// Type arrays for the message signatures: each entry gives the interface of an object or new_id
// argument, null for plain values; four entries cover the longest all-value signature.
const wl_interface *kNoTypes[] = {nullptr, nullptr, nullptr, nullptr};
const wl_interface *kCopyTypes[] = {&wl_buffer_interface};

// Requests in opcode order; a leading digit in a signature is the version that introduced the
// message.
const wl_message kFrameRequests[] = {
    {"copy", "o", kCopyTypes},
    {"destroy", "", nullptr},
    {"copy_with_damage", "2o", kCopyTypes},
};
const wl_message kFrameEvents[] = {
    {"buffer", "uuuu", kNoTypes},  {"flags", "u", kNoTypes},
    {"ready", "uuu", kNoTypes},    {"failed", "", nullptr},
    {"damage", "2uuuu", kNoTypes}, {"linux_dmabuf", "3uuu", kNoTypes},
    {"buffer_done", "3", nullptr},
};
// The interface is bound at version 1 only, so the events marked 2 or 3 should not arrive, and the
// listener leaves them null.
const wl_interface kFrameInterface = {
    "zwlr_screencopy_frame_v1", 3, 3, kFrameRequests, 7, kFrameEvents};

// capture_output's n, i and o use the first three entries; capture_output_region reuses the array,
// its four trailing ints taking the null entries.
const wl_interface *kCaptureTypes[] = {
    &kFrameInterface, nullptr, &wl_output_interface, nullptr, nullptr, nullptr, nullptr};
const wl_message kManagerRequests[] = {
    {"capture_output", "nio", kCaptureTypes},
    {"capture_output_region", "nioiiii", kCaptureTypes},
    {"destroy", "", nullptr},
};
const wl_interface kManagerInterface = {
    "zwlr_screencopy_manager_v1", 3, 3, kManagerRequests, 0, nullptr};

enum : uint32_t { kCaptureOutput = 0, kManagerDestroy = 2, kFrameCopy = 0, kFrameDestroy = 1 };
constexpr uint32_t kYInvert = 1;

// The frame's events in the order the interface lists them.
struct FrameListener
{
    // libwayland calls these through the struct as an array of function pointers, so swapping two
    // members would run the wrong handler for an event.
    void (*buffer)(void *, wl_proxy *, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*flags)(void *, wl_proxy *, uint32_t);
    void (*ready)(void *, wl_proxy *, uint32_t, uint32_t, uint32_t);
    void (*failed)(void *, wl_proxy *);
    void (*damage)(void *, wl_proxy *, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*linuxDmabuf)(void *, wl_proxy *, uint32_t, uint32_t, uint32_t);
    void (*bufferDone)(void *, wl_proxy *);
};

// The QImage format whose memory layout is the wl_shm format's, for the formats compositors
// offer for screen copies.
QImage::Format imageFormat(uint32_t shmFormat)
{
    switch (shmFormat) {
    case WL_SHM_FORMAT_XRGB8888:
        return QImage::Format_RGB32;
    case WL_SHM_FORMAT_ARGB8888:
        return QImage::Format_ARGB32;
    case WL_SHM_FORMAT_XBGR8888:
        return QImage::Format_RGBX8888;
    case WL_SHM_FORMAT_ABGR8888:
        return QImage::Format_RGBA8888;
    default:
        return QImage::Format_Invalid;
    }
}

struct Mapping
{
    void *memory;
    size_t bytes;
};

// QImage's cleanup function: it is called with the Mapping once no copy of the image's buffer
// remains, then unmaps the memory and deletes the Mapping.
void unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->memory, mapping->bytes);
    delete mapping;
}

} // namespace

// Owns every Wayland object of one compositor connection and the per-output capture state; its
// static functions are the listener callbacks, which reach this state through their data pointer.
struct WaylandScreencopy::Connection
{
    // One wl_output with its placement and the state of its current capture; memory holds
    // MAP_FAILED whenever nothing is mapped.
    struct Head
    {
        Connection *connection = nullptr;
        wl_output *output = nullptr;
        QPoint position;
        int scale = 1;
        int transform = WL_OUTPUT_TRANSFORM_NORMAL;

        wl_proxy *frame = nullptr;
        uint32_t format = 0;
        QSize size;
        uint32_t stride = 0;
        uint32_t flags = 0;
        void *memory = MAP_FAILED;
        size_t bytes = 0;
        wl_buffer *buffer = nullptr;
        // Waiting lasts until ready or failed arrives, or until frameBuffer gives up on the
        // buffer.
        enum { Waiting, Ready, Failed } state = Waiting;
        QString problem;
    };

    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_shm *shm = nullptr;
    wl_proxy *manager = nullptr;
    // Every advertised interface name, duplicates included, returned by globals().
    QStringList globals;
    // Stable addresses: each head is the listeners' data.
    std::vector<std::unique_ptr<Head>> heads;

    // Tears down in reverse order of creation: frames and buffers, mappings and outputs, then the
    // manager, shm and registry, and the display last.
    ~Connection()
    {
        for (const auto &head : heads) {
            releaseFrame(*head);
            if (head->memory != MAP_FAILED)
                munmap(head->memory, head->bytes);
            wl_output_destroy(head->output);
        }
        if (manager)
            wl_proxy_marshal_flags(manager, kManagerDestroy, nullptr, wl_proxy_get_version(manager),
                                   WL_MARSHAL_FLAG_DESTROY);
        if (shm)
            wl_shm_destroy(shm);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }

    // Destroys the buffer and the frame proxy where present and clears both pointers, so a second
    // call does nothing; the mapping is left alone.
    static void releaseFrame(Head &head)
    {
        if (head.buffer)
            wl_buffer_destroy(head.buffer);
        head.buffer = nullptr;
        if (head.frame)
            wl_proxy_marshal_flags(head.frame, kFrameDestroy, nullptr,
                                   wl_proxy_get_version(head.frame), WL_MARSHAL_FLAG_DESTROY);
        head.frame = nullptr;
    }

    // Binds wl_shm at version 1, each wl_output as a new Head, and the screencopy manager at
    // version 1; other interfaces are only recorded.
    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t version)
    {
        auto *self = static_cast<Connection *>(data);
        const QString found = QString::fromLatin1(interface);
        self->globals << found;
        if (found == QLatin1String(wl_shm_interface.name)) {
            self->shm =
                static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (found == QLatin1String(wl_output_interface.name)) {
            auto head = std::make_unique<Head>();
            head->connection = self;
            // Version 2 brings the scale; later events are not needed.
            head->output = static_cast<wl_output *>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
            // The name and description slots stay null because the output is bound at version 2 at
            // most.
            static const wl_output_listener listener = {outputGeometry, outputMode, outputDone,
                                                        outputScale,    nullptr,    nullptr};
            wl_output_add_listener(head->output, &listener, head.get());
            self->heads.push_back(std::move(head));
        } else if (found == QLatin1String(kManagerInterface.name)) {
            self->manager =
                static_cast<wl_proxy *>(wl_registry_bind(registry, name, &kManagerInterface, 1));
        }
    }
    // Removed globals are ignored, so a head whose output went away stays in the list.
    static void globalRemove(void *, wl_registry *, uint32_t) {}

    static void outputGeometry(void *data, wl_output *, int32_t x, int32_t y, int32_t, int32_t,
                               int32_t, const char *, const char *, int32_t transform)
    {
        auto *head = static_cast<Head *>(data);
        head->position = QPoint(x, y);
        head->transform = transform;
    }
    static void outputMode(void *, wl_output *, uint32_t, int32_t, int32_t, int32_t) {}
    static void outputDone(void *, wl_output *) {}
    static void outputScale(void *data, wl_output *, int32_t factor)
    {
        // A scale below 1 is taken as 1, so the division by scale in capture is never by zero.
        static_cast<Head *>(data)->scale = std::max(1, factor);
    }

    // Handles the buffer event: it checks the offered format and size, backs a wl_buffer with a
    // fresh memfd mapping and sends copy; on any problem it marks the head Failed with a reason
    // and sends nothing.
    static void frameBuffer(void *data, wl_proxy *, uint32_t format, uint32_t width,
                            uint32_t height, uint32_t stride)
    {
        auto *head = static_cast<Head *>(data);
        Connection *self = head->connection;
        // A frame an earlier, failed capture left mapped.
        if (head->memory != MAP_FAILED)
            munmap(head->memory, head->bytes);
        head->memory = MAP_FAILED;
        head->format = format;
        head->size = QSize(int(width), int(height));
        head->stride = stride;
        // Multiplied in size_t so the product cannot wrap before the check below, e.g. 1920×1080
        // XRGB with stride 7680 needs 8294400 bytes.
        head->bytes = size_t(stride) * height;
        if (imageFormat(format) == QImage::Format_Invalid) {
            head->problem = QStringLiteral("unsupported buffer format 0x%1").arg(format, 0, 16);
            head->state = Head::Failed;
            return;
        }
        // Every format above has four bytes a pixel; a buffer whose lines are shorter than
        // that, or that a 32-bit pool size cannot describe, would be read past its end.
        if (width == 0 || height == 0 || stride / 4 < width ||
            head->bytes > size_t(std::numeric_limits<int32_t>::max())) {
            head->problem = QStringLiteral("an impossible buffer of %1x%2 with %3 bytes a line")
                                .arg(width)
                                .arg(height)
                                .arg(stride);
            head->state = Head::Failed;
            return;
        }
        // The memfd is the file the compositor maps; MFD_CLOEXEC keeps it out of child processes.
        const int fd = memfd_create("zelto-screencopy", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(head->bytes)) != 0) {
            head->problem = QStringLiteral("no shared memory: %1").arg(qt_error_string(errno));
            head->state = Head::Failed;
            if (fd >= 0)
                close(fd);
            return;
        }
        head->memory = mmap(nullptr, head->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (head->memory == MAP_FAILED) {
            head->problem = QStringLiteral("no shared memory: %1").arg(qt_error_string(errno));
            head->state = Head::Failed;
            close(fd);
            return;
        }
        // The pool and fd are needed only to create the buffer: the buffer keeps the memory shared
        // after both are closed, and this process keeps its own mapping.
        wl_shm_pool *pool = wl_shm_create_pool(self->shm, fd, int32_t(head->bytes));
        head->buffer = wl_shm_pool_create_buffer(pool, 0, int32_t(width), int32_t(height),
                                                 int32_t(stride), format);
        wl_shm_pool_destroy(pool);
        close(fd);
        // Sends copy with the new buffer; the compositor answers with flags, then ready or failed.
        wl_proxy_marshal_flags(head->frame, kFrameCopy, nullptr, wl_proxy_get_version(head->frame),
                               0, head->buffer);
    }
    static void frameFlags(void *data, wl_proxy *, uint32_t flags)
    {
        static_cast<Head *>(data)->flags = flags;
    }
    static void frameReady(void *data, wl_proxy *, uint32_t, uint32_t, uint32_t)
    {
        static_cast<Head *>(data)->state = Head::Ready;
    }
    static void frameFailed(void *data, wl_proxy *)
    {
        auto *head = static_cast<Head *>(data);
        head->problem = QStringLiteral("the compositor failed the copy");
        head->state = Head::Failed;
    }

    // True while any head has not answered yet; a failure inside frameBuffer counts as an answer.
    bool waiting() const
    {
        return std::any_of(heads.begin(), heads.end(),
                           [](const auto &head) { return head->state == Head::Waiting; });
    }

    // Reads and dispatches events until every frame has answered or the time is up.
    bool dispatchUntilAnswered(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (waiting()) {
            const int left = timeoutMs - int(clock.elapsed());
            if (left <= 0)
                return false;
            // prepare_read refuses while events are queued, so those are dispatched first; only
            // then may this thread read the socket.
            while (wl_display_prepare_read(display) != 0)
                if (wl_display_dispatch_pending(display) < 0)
                    return false;
            // Flushes queued requests such as copy; EAGAIN means the socket is full and the rest
            // goes out on the next pass.
            if (wl_display_flush(display) < 0 && errno != EAGAIN) {
                wl_display_cancel_read(display);
                return false;
            }
            pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
            // A timeout or poll error cancels the read, and the loop then checks the time left
            // again.
            if (poll(&fd, 1, left) > 0) {
                if (wl_display_read_events(display) < 0)
                    return false;
            } else {
                wl_display_cancel_read(display);
            }
            // Runs the callbacks for whatever was read, which may move heads out of Waiting.
            if (wl_display_dispatch_pending(display) < 0)
                return false;
        }
        return true;
    }
};

const char *const WaylandScreencopy::kManagerGlobal = "zwlr_screencopy_manager_v1";

WaylandScreencopy::WaylandScreencopy(int timeoutMs) : m_timeoutMs(timeoutMs) {}

WaylandScreencopy::~WaylandScreencopy() = default;

// Any earlier connection is dropped first; on failure the partial connection is torn down by its
// destructor, m_connection stays empty and m_error says why.
bool WaylandScreencopy::connectToCompositor()
{
    m_connection.reset();
    auto connection = std::make_unique<Connection>();
    connection->display = wl_display_connect(nullptr);
    if (!connection->display) {
        m_error = QStringLiteral("no Wayland display to connect to");
        return false;
    }
    connection->registry = wl_display_get_registry(connection->display);
    static const wl_registry_listener listener = {Connection::global, Connection::globalRemove};
    wl_registry_add_listener(connection->registry, &listener, connection.get());
    // The globals, then the outputs' geometry and scale.
    if (wl_display_roundtrip(connection->display) < 0 ||
        wl_display_roundtrip(connection->display) < 0) {
        m_error = QStringLiteral("the Wayland connection failed");
        return false;
    }
    m_connection = std::move(connection);
    return true;
}

QStringList WaylandScreencopy::globals() const
{
    return m_connection ? m_connection->globals : QStringList();
}

// Returns one Output per head, or an empty list with m_error set as soon as any head failed, timed
// out or is rotated.
QList<WaylandScreencopy::Output> WaylandScreencopy::capture()
{
    m_error.clear();
    if (!m_connection && !connectToCompositor())
        return {};
    Connection &connection = *m_connection;
    if (!connection.manager || !connection.shm || connection.heads.empty()) {
        m_error = QStringLiteral("the compositor offers no screencopy");
        return {};
    }
    static const FrameListener listener = {Connection::frameBuffer,
                                           Connection::frameFlags,
                                           Connection::frameReady,
                                           Connection::frameFailed,
                                           nullptr,
                                           nullptr,
                                           nullptr};
    // Each pass starts from a fresh frame per output; flags is reset because frameFlags runs only
    // when the compositor sends flags.
    for (const auto &head : connection.heads) {
        Connection::releaseFrame(*head);
        head->state = Connection::Head::Waiting;
        head->flags = 0;
        // Arguments follow the capture_output signature: null for the new frame, 0 for
        // overlay_cursor so the cursor is left out, then the output.
        head->frame = wl_proxy_marshal_flags(connection.manager, kCaptureOutput, &kFrameInterface,
                                             wl_proxy_get_version(connection.manager), 0, nullptr,
                                             0, head->output);
        // The cast hands the struct to libwayland as its array of function pointers.
        wl_proxy_add_listener(
            head->frame, reinterpret_cast<void (**)(void)>(const_cast<FrameListener *>(&listener)),
            head.get());
    }
    const bool answered = connection.dispatchUntilAnswered(m_timeoutMs);

    QList<Output> outputs;
    for (const auto &head : connection.heads) {
        // The frame and buffer are dropped before the pixels are read; the pixels stay in this
        // process's own mapping.
        Connection::releaseFrame(*head);
        if (!answered || head->state != Connection::Head::Ready) {
            // Only the first reason is reported.
            if (m_error.isEmpty())
                m_error = !answered ? QStringLiteral("the compositor did not answer within %1 ms")
                                          .arg(m_timeoutMs)
                                    : head->problem;
            continue;
        }
        if (head->transform != WL_OUTPUT_TRANSFORM_NORMAL) {
            // Rotated or flipped outputs are left to the portal.
            m_error = QStringLiteral("a rotated output");
            continue;
        }
        // The image owns the mapping from here on.
        QImage image(static_cast<uchar *>(head->memory), head->size.width(), head->size.height(),
                     qsizetype(head->stride), imageFormat(head->format), unmap,
                     new Mapping{head->memory, head->bytes});
        // MAP_FAILED so that neither the next frameBuffer nor the destructor unmaps memory the
        // image now owns.
        head->memory = MAP_FAILED;
        if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_RGBX8888) {
            // The pad byte is undefined; these formats want it opaque.
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    line[x] |= 0xff000000u;
            }
        }
        // Bit 0 means the rows arrived bottom up; mirrored makes a copy, and the mapping is
        // released once nothing refers to the original.
        if (head->flags & kYInvert)
            image = image.mirrored(false, true);
        Output output;
        output.scale = head->scale;
        // Geometry is in logical pixels: a 3840×2160 buffer at scale 2 placed at (1920,0) becomes
        // QRect(1920,0,1920,1080).
        output.geometry = QRect(head->position, head->size / head->scale);
        output.image = image;
        outputs << output;
    }
    if (!m_error.isEmpty()) {
        qCDebug(lcPlatform).noquote() << "screencopy:" << m_error;
        return {};
    }
    return outputs;
}

// True unless `forced` asks for the portal, in any letter case, and only when the compositor
// advertised the screencopy manager.
bool WaylandScreencopy::chosenFor(const QStringList &globals, const QByteArray &forced)
{
    return forced.toLower() != "portal" && globals.contains(QLatin1String(kManagerGlobal));
}

// Joins the outputs into one image at the largest scale; area receives the union of their
// geometries, even when no outputs are given.
QImage WaylandScreencopy::layout(const QList<Output> &outputs, QRect *area)
{
    QRect bounds;
    int scale = 1;
    for (const Output &output : outputs) {
        bounds |= output.geometry;
        scale = std::max(scale, output.scale);
    }
    if (area)
        *area = bounds;
    if (outputs.isEmpty())
        return QImage();
    // A single output already at that scale is returned as it is.
    if (outputs.size() == 1 && outputs.first().scale == scale)
        return outputs.first().image;
    // Parts of the bounding box that no output covers stay black, e.g. beside two outputs of
    // different heights.
    QImage picture(bounds.size() * scale, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // Output scales are whole numbers: each pixel of a lower-scale output becomes an exact
    // square of pixels, as it looks on the screen.
    QPainter painter(&picture);
    for (const Output &output : outputs) {
        // Placed relative to the union's top-left in pixels of the highest scale: an output at
        // (1920,0) with bounds starting at (0,0) and scale 2 is drawn at (3840,0) at twice its
        // logical size.
        const QRect place((output.geometry.topLeft() - bounds.topLeft()) * scale,
                          output.geometry.size() * scale);
        painter.drawImage(place, output.image);
    }
    return picture;
}
