/*
 * Declares the panorama tool as a GraphModule that overrides all three painting hooks, so the
 * area's mouse routing reaches it and stops there.
 */
#pragma once

#include "editor/modules/graphmodule.h"

// The panorama tool draws nothing.
class PonoramModule : public GraphModule
{
    Q_OBJECT

public:
    explicit PonoramModule(QObject *parent = nullptr);

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;
};
