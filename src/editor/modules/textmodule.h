#pragma once

#include "editor/modules/graphmodule.h"

// Places texts: a click puts an editable text there; a drag first draws an arrow from the
// press to the pointer and puts the text where the drag ends, the arrow's tail glued to it.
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

private:
    bool m_arrowStarted = false;
};
