#pragma once

#include "editor/modules/graphmodule.h"

// The blur tool; its items are not drawn yet.
class BlurModule : public GraphModule
{
    Q_OBJECT

public:
    explicit BlurModule(QObject *parent = nullptr);

    QString widthSettingKey() const override { return QStringLiteral("widthBlureLine"); }

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;
};
