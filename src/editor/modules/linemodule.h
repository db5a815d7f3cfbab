#pragma once

#include "editor/modules/graphmodule.h"

// The line tool; its items are not drawn yet.
class LineModule : public GraphModule
{
    Q_OBJECT

public:
    explicit LineModule(QObject *parent = nullptr);

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;
};
