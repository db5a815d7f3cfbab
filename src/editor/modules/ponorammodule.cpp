#include "editor/modules/ponorammodule.h"

PonoramModule::PonoramModule(QObject *parent) : GraphModule(QStringLiteral("Ponoram"), parent) {}

void PonoramModule::beginPaintItem(ZPainterArea *, QPoint) {}

void PonoramModule::paintItem(ZPainterArea *, QPoint) {}

void PonoramModule::endPaintItem(ZPainterArea *, QPoint) {}
