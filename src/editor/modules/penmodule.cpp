#include "editor/modules/penmodule.h"

#include "editor/editortools.h"
#include "editor/items/penitem.h"
#include "editor/items/threadaliasingpoint.h"
#include "editor/zpainterarea.h"

PenModule::PenModule(QObject *parent) : PenModule(EditorTools::name(EditorTools::Pen), parent) {}

PenModule::PenModule(const QString &name, QObject *parent)
    : GraphModule(name, parent), m_worker(new ThreadAliasingPoint(this))
{
}

PenModule::~PenModule()
{
    // The worker goes with the module; it must not outlive the stroke it reads.
    m_worker->stop();
    m_worker->wait();
}

PenItem *PenModule::newItem(ZPainterArea *area)
{
    return new PenItem(area);
}

void PenModule::feed(PenItem *item)
{
    m_worker->addPoints(item->rawPoints(), item->shiftSerial());
}

void PenModule::beginPaintItem(ZPainterArea *area, QPoint point)
{
    PenItem *item = newItem(area);
    m_item = item;
    createItem(item, area);
    // setSetting waits for the previous stroke's worker to end before it is reused.
    m_worker->setSetting(item);
    m_worker->start();
    item->beginStroke();
    item->addPoint(point);
    feed(item);
    m_startPoint = point;
}

void PenModule::paintItem(ZPainterArea *, QPoint point)
{
    auto *item = qobject_cast<PenItem *>(m_item);
    if (!item)
        return;
    if (ZPainterArea::keyboardModifiers() == Qt::ShiftModifier) {
        item->removeLastPoint();
        // Too few samples would smooth the straight segment away.
        if (item->countPoint() <= 4)
            for (int i = 0; i < 5; ++i)
                item->addPoint(point);
    }
    item->addPoint(point);
    feed(item);
}

void PenModule::endPaintItem(ZPainterArea *area, QPoint)
{
    auto *item = qobject_cast<PenItem *>(m_item);
    if (!item)
        return;
    emit currentItemChange(item);
    m_worker->stop();
    // The last curve is handed over now, on this thread, and nothing arrives after it.
    m_worker->wait();
    m_worker->deliver();
    item->finishStroke();
    addTostorage(item, area);
}
