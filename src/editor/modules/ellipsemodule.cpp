#include "editor/modules/ellipsemodule.h"

#include "editor/items/ellipseitem.h"
#include "editor/zpainterarea.h"

EllipseModule::EllipseModule(QObject *parent) : RectModule(QStringLiteral("Ellipse"), parent) {}

RectItem *EllipseModule::newItem(ZPainterArea *area)
{
    return new EllipseItem(area);
}
