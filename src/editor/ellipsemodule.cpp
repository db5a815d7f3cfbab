/*
 * Rectangle module registered under the name "Ellipse", whose newItem makes ellipse items instead.
 */
#include "editor/ellipsemodule.h"

#include "editor/ellipseitem.h"
#include "editor/zpainterarea.h"

EllipseModule::EllipseModule(QObject *parent) : RectModule(QStringLiteral("Ellipse"), parent) {}

RectItem *EllipseModule::newItem(ZPainterArea *area)
{
    return new EllipseItem(area);
}
