/*
 * Records what an editor surface asks of its controller: each accept, save, copy or share request
 * is logged, the surface's output is rendered into an image, and the surface is closed, while
 * usage events are only logged.
 */
#include "support/capturereceiver.h"

#include "editor/capturehost.h"
#include "editor/colorpalette.h"

QColor CaptureReceiver::getColorFromX(int x) const
{
    return ColorPalette::colorAt(x);
}

void CaptureReceiver::attach(CaptureHost *surface)
{
    // The render happens before close, so rendered keeps the picture as it was when the request
    // arrived.
    const auto finish = [this, surface](const QString &request) {
        requests << request;
        rendered = surface->renderOutput().toImage();
        surface->close();
    };
    connect(surface, &CaptureHost::uploadedScreen, this, [finish] { finish("accept"); });
    connect(surface, &CaptureHost::saveRequested, this, [finish] { finish("save"); });
    connect(surface, &CaptureHost::copyRequested, this, [finish] { finish("copy"); });
    connect(surface, &CaptureHost::shareRequested, this,
            [finish](int share) { finish(QStringLiteral("share %1").arg(share)); });
    // Usage events leave the surface open and add "usage C/A/label" to the same ordered list.
    connect(surface, &CaptureHost::usageEvent, this,
            [this](int category, int action, const QString &label) {
                requests << QStringLiteral("usage %1/%2/%3").arg(category).arg(action).arg(label);
            });
}
