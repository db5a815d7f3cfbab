#include "editor/modules/markermodule.h"

#include "editor/items/markeritem.h"
#include "editor/zpainterarea.h"

MarkerModule::MarkerModule(QObject *parent) : PenModule(QStringLiteral("Marker"), parent) {}

PenItem *MarkerModule::newItem(ZPainterArea *area)
{
    return new MarkerItem(area);
}
