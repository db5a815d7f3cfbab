/*
 * Gives the pen tool a marker item as its stroke; everything else follows the pen tool's handling.
 */
#include "editor/modules/markermodule.h"

#include "editor/editortools.h"
#include "editor/items/markeritem.h"
#include "editor/zpainterarea.h"

MarkerModule::MarkerModule(QObject *parent)
    : PenModule(EditorTools::name(EditorTools::Marker), parent)
{
}

PenItem *MarkerModule::newItem(ZPainterArea *area)
{
    return new MarkerItem(area);
}
