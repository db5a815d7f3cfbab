/*
 * A tool that makes nothing: its press, drag and release handlers are all empty.
 */
#include "editor/modules/movemodule.h"

#include "editor/editortools.h"

MoveModule::MoveModule(QObject *parent) : GraphModule(EditorTools::name(EditorTools::Move), parent)
{
}

void MoveModule::beginPaintItem(ZPainterArea *, QPoint) {}

void MoveModule::paintItem(ZPainterArea *, QPoint) {}

void MoveModule::endPaintItem(ZPainterArea *, QPoint) {}
