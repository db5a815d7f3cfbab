#pragma once

#include "editor/modules/graphmodule.h"

class PenItem;
class ThreadAliasingPoint;

// Draws free-hand strokes; Shift held alone makes the last segment a straight line. The
// samples are smoothed by a worker thread while the stroke is drawn.
class PenModule : public GraphModule
{
    Q_OBJECT

public:
    explicit PenModule(QObject *parent = nullptr);
    ~PenModule() override;

    void beginPaintItem(ZPainterArea *area, QPoint point) override;
    void paintItem(ZPainterArea *area, QPoint point) override;
    void endPaintItem(ZPainterArea *area, QPoint point) override;

    ThreadAliasingPoint *worker() const { return m_worker; }

protected:
    PenModule(const QString &name, QObject *parent);
    virtual PenItem *newItem(ZPainterArea *area);

private:
    void feed(PenItem *item);

    ThreadAliasingPoint *m_worker = nullptr;
};
