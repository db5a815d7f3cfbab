#pragma once

#include "editor/graphmodule.h"

// The text tool; its items are not drawn yet.
class TextModule : public GraphModule
{
    Q_OBJECT

public:
    explicit TextModule(QObject *parent = nullptr);

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;
};
