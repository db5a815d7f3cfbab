#pragma once

#include "editor/modules/rectmodule.h"

// The blur tool: drag a rectangle whose inside shows the capture blurred; the width slider
// sets the strength.
class BlurModule : public RectModule
{
    Q_OBJECT

public:
    explicit BlurModule(QObject *parent = nullptr);

    QString widthSettingKey() const override { return QStringLiteral("widthBlureLine"); }

    void beginPaintItem(ZPainterArea *area, QPoint point) override;

protected:
    RectItem *newItem(ZPainterArea *area) override;
};
