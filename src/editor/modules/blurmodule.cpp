#include "editor/modules/blurmodule.h"

#include "editor/editortools.h"
#include "editor/items/bluritem.h"
#include "editor/zpainterarea.h"

BlurModule::BlurModule(QObject *parent) : RectModule(EditorTools::name(EditorTools::Blur), parent)
{
}

RectItem *BlurModule::newItem(ZPainterArea *area)
{
    return new BlurItem(area);
}

void BlurModule::beginPaintItem(ZPainterArea *area, QPoint point)
{
    RectModule::beginPaintItem(area, point);
    // Just above the background and below every other annotation, whatever came before.
    if (m_item) {
        m_item->setZ(area->z() + 1);
        qobject_cast<RectItem *>(m_item)->resize(QRectF(point.x(), point.y(), 1, 1));
    }
}
