/*
 * Only the item type differs from the rectangle tool: newItem hands it an ellipse item.
 */
#include "editor/modules/ellipsemodule.h"

#include "editor/editortools.h"
#include "editor/items/ellipseitem.h"
#include "editor/zpainterarea.h"

EllipseModule::EllipseModule(QObject *parent)
    : RectModule(EditorTools::name(EditorTools::Ellipse), parent)
{
}

RectItem *EllipseModule::newItem(ZPainterArea *area)
{
    return new EllipseItem(area);
}
