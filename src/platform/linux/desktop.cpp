#include "platform/platform.h"

#include "common/tracecategories.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

void macSaveToCllipboard(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

namespace {
int &separateSpacesChoice()
{
    static int choice = -1;
    return choice;
}
} // namespace

void setSeparateSpacesChoice(int choice)
{
    separateSpacesChoice() = choice;
}

bool displaysAreSeparateScreens()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return !screens.isEmpty() && screens.first()->virtualSiblings().size() < screens.size();
}

bool screensHaveSeparateSpaces()
{
    // Forced by the user (setting) or the environment; else decided by the displays.
    if (separateSpacesChoice() == 0 || separateSpacesChoice() == 1)
        return separateSpacesChoice() == 1;
    if (qEnvironmentVariableIsSet("ZELTO_SEPARATE_SPACES"))
        return qEnvironmentVariableIntValue("ZELTO_SEPARATE_SPACES") == 1;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        return false;
    // A Wayland surface is full screen on one output only.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    // Separate X screens: no window spans them.
    if (displaysAreSeparateScreens())
        return true;
    // One window renders at one pixel ratio: on a display of another ratio it would blur.
    for (const QScreen *screen : screens)
        if (!qFuzzyCompare(screen->devicePixelRatio(), screens.first()->devicePixelRatio()))
            return true;
    return false;
}

bool hasScreenCaptureAccess()
{
    return true;
}

bool requestScreenCaptureAccess()
{
    qCDebug(lcPlatform) << "bool requestScreenCaptureAccess()"
                        << "granted on X11";
    return true;
}
