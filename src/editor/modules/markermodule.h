#pragma once

#include "editor/modules/graphmodule.h"

// The marker tool; its items are not drawn yet.
class MarkerModule : public GraphModule
{
    Q_OBJECT

public:
    explicit MarkerModule(QObject *parent = nullptr);

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;
};
