#pragma once

#include "editor/modules/rectmodule.h"

// Draws ellipses the way the rectangle tool draws rectangles; Shift gives a circle.
class EllipseModule : public RectModule
{
    Q_OBJECT

public:
    explicit EllipseModule(QObject *parent = nullptr);

protected:
    RectItem *newItem(ZPainterArea *area) override;
};
