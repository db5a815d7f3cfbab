#include "editor/modules/linemodule.h"

LineModule::LineModule(QObject *parent) : GraphModule(QStringLiteral("Line"), parent) {}

void LineModule::beginPaintItem(ZPainterArea *, QPoint) {}

void LineModule::paintItem(ZPainterArea *, QPoint) {}

void LineModule::endPaintItem(ZPainterArea *, QPoint) {}
