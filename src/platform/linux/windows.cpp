#include "platform/platform.h"

#include "common/tracecategories.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// The X11 full-screen state covers one display only, so the window is sized by hand and kept
// above the panels with the bypass hint.
constexpr Qt::WindowFlags kCoverFlags =
    Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint | Qt::Tool;

} // namespace

QRect desktopGeometry()
{
    QRect area;
    for (const QScreen *screen : QGuiApplication::screens())
        area = area.united(screen->geometry());
    return area;
}

void appFocus()
{
    raiseApp();
}

void raiseApp()
{
    qCDebug(lcPlatform) << "void raiseApp()";
    QWindow *focus = nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        window->raise();
        focus = window;
    }
    if (focus)
        focus->requestActivate();
}

namespace {

// Wayland places windows itself: a cover window asks to be full screen on its output.
bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

QRect showWindow(QWindow *window)
{
    const QRect area = desktopGeometry();
    if (onWayland()) {
        window->setFlags(window->flags() | Qt::FramelessWindowHint);
        window->showFullScreen();
        window->requestActivate();
        return area;
    }
    window->setFlags(window->flags() | kCoverFlags);
    window->setGeometry(area);
    window->show();
    window->raise();
    window->requestActivate();
    return area;
}

QRect showWindow(QWidget *widget)
{
    const QRect area = desktopGeometry();
    if (onWayland()) {
        widget->setWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint);
        widget->showFullScreen();
        widget->activateWindow();
        return area;
    }
    widget->setWindowFlags(widget->windowFlags() | kCoverFlags);
    widget->setGeometry(area);
    widget->show();
    widget->raise();
    widget->activateWindow();
    return area;
}
