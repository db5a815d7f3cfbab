/*
 * The panorama tool, registered under its editor-tool name; press, drag and release are left
 * empty, so it never creates an item.
 */
#include "editor/modules/ponorammodule.h"

#include "editor/editortools.h"

PonoramModule::PonoramModule(QObject *parent)
    : GraphModule(EditorTools::name(EditorTools::Ponoram), parent)
{
}

void PonoramModule::beginPaintItem(ZPainterArea *, QPoint) {}

void PonoramModule::paintItem(ZPainterArea *, QPoint) {}

void PonoramModule::endPaintItem(ZPainterArea *, QPoint) {}
