#include "platform/platform.h"

#include "common/tracecategories.h"

#include <QClipboard>
#include <QGuiApplication>

void macSaveToCllipboard(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

bool screensHaveSeparateSpaces()
{
    return qEnvironmentVariableIntValue("ZELTO_SEPARATE_SPACES") == 1;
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
