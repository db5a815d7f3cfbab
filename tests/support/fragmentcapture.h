#pragma once

#include "app/core.h"
#include "capture/surfaceselector.h"
#include "capture/surfacewidget.h"

#include <QPointer>
#include <QtTest>

// Starts a fragment capture through the controller and waits until its window is on the
// screen, spans it and has settled; null when it did not come up.
inline QPointer<SurfaceWidget> openFragmentCapture(Core *core)
{
    core->fragmentScreen();
    QPointer<SurfaceWidget> surface = core->surfaceWidget();
    if (!surface || !QTest::qWaitForWindowExposed(surface))
        return nullptr;
    const bool spans = QTest::qWaitFor(
        [&] { return surface && surface->selector()->width() == qreal(surface->width()); });
    if (!spans)
        return nullptr;
    QTest::qWait(300);
    return surface;
}
