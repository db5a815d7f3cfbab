#include "editor/modules/markermodule.h"

MarkerModule::MarkerModule(QObject *parent) : GraphModule(QStringLiteral("Marker"), parent) {}

void MarkerModule::beginPaintItem(ZPainterArea *, QPoint) {}

void MarkerModule::paintItem(ZPainterArea *, QPoint) {}

void MarkerModule::endPaintItem(ZPainterArea *, QPoint) {}
