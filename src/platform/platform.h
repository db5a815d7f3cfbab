#pragma once

#include <QRect>

class QColor;
class QImage;
class QPixmap;
class QString;
class QSystemTrayIcon;
class QWidget;
class QWindow;

// Desktop functions the rest of the program calls; linux/ implements them for X11 desktops and
// Wayland sessions.
// The names are the ones the controller, settings and scenes use on every platform.

// Starts Zelto with the session (an XDG autostart entry) or stops doing so.
void macAutorun(bool enable);

// The union of every display's geometry: the area one capture window covers.
QRect desktopGeometry();

// Brings Zelto's visible windows to the front and gives the topmost one the focus.
void appFocus();
void raiseApp();

// Makes a window a frameless, stay-on-top window over the union of all displays (above panels)
// and returns that area.
QRect showWindow(QWindow *window);
QRect showWindow(QWidget *widget);

// Puts text on the clipboard.
void macSaveToCllipboard(const QString &text);

// Whether each display needs a capture window of its own: true for separate X screens (no
// window spans them) and for displays of different pixel ratios (one window would blur on one
// of them), else false. setSeparateSpacesChoice(1 or 0) forces either way (-1: decide), as
// does ZELTO_SEPARATE_SPACES=1 or 0.
bool screensHaveSeparateSpaces();
// Whether the displays are separate X screens (each its own root window, all at (0, 0)).
bool displaysAreSeparateScreens();
void setSeparateSpacesChoice(int choice);

// X11 lets every client read the screen.
bool hasScreenCaptureAccess();
bool requestScreenCaptureAccess();

// Gives the tray icon the monochrome Zelto picture that suits the panel: light on a dark
// panel, dark on a light one. It follows palette changes.
void setTrayIconAsTemplate(QSystemTrayIcon *icon);

// The image of display `index` (in QGuiApplication::screens() order) at full device
// resolution, with that display's pixel ratio set; empty for an index out of range.
QPixmap macCreateScreenShot(int index);

// The desktop area (logical coordinates over all displays) as one image, read straight from
// the X server, through shared memory where it is offered.
QImage grabDesktopArea(const QRect &area);

// Puts a grabbed desktop image, dimmed by `dim`, into the mapped window at once, drawn by the
// X server from the grab's shared memory: the frozen screen is shown while the window's own
// first frame is still being rendered, and that frame then paints the same picture. Does
// nothing (false) where the image was not grabbed through shared memory or the window is not
// a plain 24-bit one.
bool presentDimmedDesktop(QWindow *window, const QImage &desktop, const QColor &dim);

// The kind of desktop session Zelto serves, decided once: ZELTO_SESSION=x11 or wayland forces
// it; otherwise WAYLAND_DISPLAY, or XDG_SESSION_TYPE=wayland, means a Wayland session.
enum class SessionBackend { X11, Wayland };
SessionBackend sessionBackend();
// Points Qt at the platform plugin of the session's back end (call before the application
// object exists); a QT_QPA_PLATFORM the user set is kept.
void chooseQtPlatform();

// Why the last grab returned no picture, in words for the user (e.g. no screenshot portal
// answered, or the user refused); empty after a grab that worked.
QString lastGrabError();
