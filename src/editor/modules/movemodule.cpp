#include "editor/modules/movemodule.h"

MoveModule::MoveModule(QObject *parent) : GraphModule(QStringLiteral("Move"), parent) {}

void MoveModule::beginPaintItem(ZPainterArea *, QPoint) {}

void MoveModule::paintItem(ZPainterArea *, QPoint) {}

void MoveModule::endPaintItem(ZPainterArea *, QPoint) {}
