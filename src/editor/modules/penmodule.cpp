#include "editor/modules/penmodule.h"

PenModule::PenModule(QObject *parent) : GraphModule(QStringLiteral("Pen"), parent) {}

void PenModule::beginPaintItem(ZPainterArea *, QPoint) {}

void PenModule::paintItem(ZPainterArea *, QPoint) {}

void PenModule::endPaintItem(ZPainterArea *, QPoint) {}
