#include "editor/modules/blackoutmodule.h"

BlackoutModule::BlackoutModule(QObject *parent) : GraphModule(QStringLiteral("Blackout"), parent) {}

void BlackoutModule::beginPaintItem(ZPainterArea *, QPoint) {}

void BlackoutModule::paintItem(ZPainterArea *, QPoint) {}

void BlackoutModule::endPaintItem(ZPainterArea *, QPoint) {}
