#include "editor/modules/textmodule.h"

TextModule::TextModule(QObject *parent) : GraphModule(QStringLiteral("Text"), parent) {}

void TextModule::beginPaintItem(ZPainterArea *, QPoint) {}

void TextModule::paintItem(ZPainterArea *, QPoint) {}

void TextModule::endPaintItem(ZPainterArea *, QPoint) {}
