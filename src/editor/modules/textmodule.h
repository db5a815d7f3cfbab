#pragma once

#include "editor/modules/graphmodule.h"

// The text tool; its items are not drawn yet.
class TextModule : public GraphModule
{
    Q_OBJECT

public:
    explicit TextModule(QObject *parent = nullptr);

    QString widthSettingKey() const override { return QStringLiteral("widthTextLine"); }
    QCursor cursor() const override { return Qt::IBeamCursor; }

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;
};
