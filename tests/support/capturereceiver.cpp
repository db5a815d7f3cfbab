#include "support/capturereceiver.h"

#include "capture/surfacewidget.h"
#include "editor/colorpalette.h"

QColor CaptureReceiver::getColorFromX(int x) const
{
    return ColorPalette::colorAt(x);
}

void CaptureReceiver::attach(SurfaceWidget *surface)
{
    const auto finish = [this, surface](const QString &request) {
        requests << request;
        rendered = surface->renderRubberRect().toImage();
        surface->close();
    };
    connect(surface, &SurfaceWidget::uploadedScreen, this, [finish] { finish("accept"); });
    connect(surface, &SurfaceWidget::saveRequested, this, [finish] { finish("save"); });
    connect(surface, &SurfaceWidget::copyRequested, this, [finish] { finish("copy"); });
    connect(surface, &SurfaceWidget::shareRequested, this,
            [finish](int share) { finish(QStringLiteral("share %1").arg(share)); });
    connect(surface, &SurfaceWidget::usageEvent, this,
            [this](int category, int action, const QString &label) {
                requests << QStringLiteral("usage %1/%2/%3").arg(category).arg(action).arg(label);
            });
}
