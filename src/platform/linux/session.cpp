/*
 * Decides once per process whether the session is X11 or Wayland and, unless the user already
 * picked a Qt platform plugin, points Qt at the matching one.
 */
#include "platform/platform.h"

#include "common/tracecategories.h"

#include <QByteArray>
#include <QtGlobal>

SessionBackend sessionBackend()
{
    // A function-local static: the lambda runs on the first call only, so later changes to the
    // environment do not change the answer.
    static const SessionBackend backend = [] {
        const QByteArray forced = qgetenv("ZELTO_SESSION").toLower();
        if (forced == "x11")
            return SessionBackend::X11;
        if (forced == "wayland")
            return SessionBackend::Wayland;
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
            qgetenv("XDG_SESSION_TYPE") == "wayland")
            return SessionBackend::Wayland;
        return SessionBackend::X11;
    }();
    return backend;
}

void chooseQtPlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    // Under XWayland the X11 grab sees only X11 windows: a Wayland session gets native windows.
    qputenv("QT_QPA_PLATFORM", sessionBackend() == SessionBackend::Wayland ? "wayland" : "xcb");
}
