#pragma once

#include "editor/modules/graphmodule.h"

// Selecting, moving and resizing are done by the items themselves.
class MoveModule : public GraphModule
{
    Q_OBJECT

public:
    explicit MoveModule(QObject *parent = nullptr);

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;
};
