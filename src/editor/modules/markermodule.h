#pragma once

#include "editor/modules/penmodule.h"

// Draws highlighter strokes: the pen's gestures with a broad half-transparent item.
class MarkerModule : public PenModule
{
    Q_OBJECT

public:
    explicit MarkerModule(QObject *parent = nullptr);

protected:
    PenItem *newItem(ZPainterArea *area) override;
};
