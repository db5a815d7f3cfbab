#pragma once

#include "editor/modules/graphmodule.h"

// Draws straight lines from the press to the release; Shift snaps, Space drags.
class LineModule : public GraphModule
{
    Q_OBJECT

public:
    explicit LineModule(QObject *parent = nullptr);

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;
};
