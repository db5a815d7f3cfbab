#pragma once

#include "editor/modules/graphmodule.h"

// Draws arrows from the press (tail) to the release (tip). The arrow is recorded at the
// press; the text tool borrows this tool to draw its pointer.
class ArrowModule : public GraphModule
{
    Q_OBJECT

public:
    explicit ArrowModule(QObject *parent = nullptr);

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;
};
