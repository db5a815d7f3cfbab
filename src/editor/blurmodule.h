#pragma once

#include "editor/graphmodule.h"

// The blur tool; its items are not drawn yet.
class BlurModule : public GraphModule
{
    Q_OBJECT

public:
    explicit BlurModule(QObject *parent = nullptr);

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;
};
