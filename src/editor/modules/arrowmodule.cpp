#include "editor/modules/arrowmodule.h"

ArrowModule::ArrowModule(QObject *parent) : GraphModule(QStringLiteral("Arrow"), parent) {}

void ArrowModule::beginPaintItem(ZPainterArea *, QPoint) {}

void ArrowModule::paintItem(ZPainterArea *, QPoint) {}

void ArrowModule::endPaintItem(ZPainterArea *, QPoint) {}
