/*
 * Makes blackout rectangles through the rectangle tool's steps and lifts each one to the veil's
 * level. It keeps the veil told when a rectangle changes or is finished.
 */
#include "editor/modules/blackoutmodule.h"

#include "editor/editortools.h"
#include "editor/items/blackoutitem.h"
#include "editor/zpainterarea.h"

namespace {
// On the veil's level; every other annotation lies above it.
constexpr int kBlackoutZ = 100;
} // namespace

BlackoutModule::BlackoutModule(QObject *parent)
    : RectModule(EditorTools::name(EditorTools::Blackout), parent)
{
}

RectItem *BlackoutModule::newItem(ZPainterArea *area)
{
    return new BlackoutItem(area);
}

void BlackoutModule::beginPaintItem(ZPainterArea *area, QPoint point)
{
    RectModule::beginPaintItem(area, point);
    auto *item = qobject_cast<BlackoutItem *>(m_item);
    if (!item)
        return;
    item->setZ(kBlackoutZ);
    // Each rectangle's own changes reach the area through this module's signal.
    connect(item, &BlackoutItem::updateBlackoutArea, this, &GraphModule::updateBlackoutArea);
}

void BlackoutModule::endPaintItem(ZPainterArea *area, QPoint point)
{
    auto *item = qobject_cast<BlackoutItem *>(m_item);
    if (!item || point == m_startPoint)
        return;
    item->resize(dragRect(point));
    emit currentItemChange(item);
    item->normalize();
    // The rectangle is announced and recorded only at the release, and then the veil is redrawn
    // around it.
    emit createNewBlackoutItem(item);
    addTostorage(item, area);
    emit updateBlackoutArea();
}
