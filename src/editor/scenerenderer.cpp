#include "editor/scenerenderer.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

void SceneRenderer::configure()
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    // Read by Qt when the first window asks for a frame.
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}
