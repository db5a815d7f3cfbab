#include "editor/modules/blurmodule.h"

BlurModule::BlurModule(QObject *parent) : GraphModule(QStringLiteral("Blur"), parent) {}

void BlurModule::beginPaintItem(ZPainterArea *, QPoint) {}

void BlurModule::paintItem(ZPainterArea *, QPoint) {}

void BlurModule::endPaintItem(ZPainterArea *, QPoint) {}
