#pragma once

#include "editor/modules/graphmodule.h"

// The blackout tool; its items are not drawn yet.
class BlackoutModule : public GraphModule
{
    Q_OBJECT

public:
    explicit BlackoutModule(QObject *parent = nullptr);

    QString widthSettingKey() const override { return QStringLiteral("widthBlackoutLine"); }
    bool shapesVeil() const override { return true; }

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;
};
