#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

// The screen of a wlroots compositor read straight from the compositor: the screencopy
// protocol copies each output into shared memory we hand it. Much faster than the desktop
// portal (which runs an outside program and writes a PNG), but only compositors that
// advertise the protocol's global offer it.
class WaylandScreencopy
{
public:
    // One output's frame at device resolution, and where it sits in the layout (logical
    // coordinates).
    struct Output
    {
        QImage image;
        QRect geometry;
        int scale = 1;
    };

    static const char *const kManagerGlobal;

    explicit WaylandScreencopy(int timeoutMs = 3000);
    ~WaylandScreencopy();
    WaylandScreencopy(const WaylandScreencopy &) = delete;
    WaylandScreencopy &operator=(const WaylandScreencopy &) = delete;

    // Connects to the session's compositor (WAYLAND_DISPLAY) and reads its globals; false
    // without one.
    bool connectToCompositor();
    // The interface names the compositor advertises.
    QStringList globals() const;

    // One frame of every output; empty, with error() saying why, when the compositor offers
    // no screencopy, a copy failed or did not come in time.
    QList<Output> capture();
    QString error() const { return m_error; }

    // Whether a compositor advertising `globals` is read through screencopy: where it offers
    // it, unless `forced` (ZELTO_WAYLAND_GRAB) is "portal".
    static bool chosenFor(const QStringList &globals, const QByteArray &forced);
    // The outputs drawn into one picture of the whole layout, at the highest output scale;
    // `area` receives the layout's logical rectangle.
    static QImage layout(const QList<Output> &outputs, QRect *area);

    struct Connection;

private:
    int m_timeoutMs;
    QString m_error;
    std::unique_ptr<Connection> m_connection;
};
