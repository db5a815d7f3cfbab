#pragma once

#include "editor/modules/rectmodule.h"

#include "editor/items/blackoutitem.h"

// The blackout tool: the rectangles drawn with it stay clear while the rest of the capture
// selection is darkened by one shared veil.
class BlackoutModule : public RectModule
{
    Q_OBJECT

public:
    explicit BlackoutModule(QObject *parent = nullptr);

    QString widthSettingKey() const override { return QStringLiteral("widthBlackoutLine"); }
    bool shapesVeil() const override { return true; }

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;

signals:
    void createNewBlackoutItem(BlackoutItem *item);

protected:
    RectItem *newItem(ZPainterArea *area) override;
};
