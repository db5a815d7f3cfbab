#pragma once

#include "editor/modules/graphmodule.h"

// The arrow tool; its items are not drawn yet.
class ArrowModule : public GraphModule
{
    Q_OBJECT

public:
    explicit ArrowModule(QObject *parent = nullptr);

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;
};
