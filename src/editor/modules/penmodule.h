#pragma once

#include "editor/modules/graphmodule.h"

// The pen tool; its items are not drawn yet.
class PenModule : public GraphModule
{
    Q_OBJECT

public:
    explicit PenModule(QObject *parent = nullptr);

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;
};
