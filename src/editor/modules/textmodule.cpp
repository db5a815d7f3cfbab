/*
 * Turns a click into a text, and a drag into an arrow plus a text. The arrow belongs to the Arrow
 * module, which is found by name on the area and fed this gesture's press and moves, so the arrow
 * is that module's last item. The release always creates the text at the pointer and ties it to
 * the arrow when one was started.
 */
#include "editor/modules/textmodule.h"

#include "editor/editortools.h"
#include "editor/items/arrowitem.h"
#include "editor/items/textitem.h"
#include "editor/zpainterarea.h"

TextModule::TextModule(QObject *parent) : GraphModule(EditorTools::name(EditorTools::Text), parent)
{
}

void TextModule::beginPaintItem(ZPainterArea *, QPoint point)
{
    m_arrowStarted = false;
    m_startPoint = point;
}

void TextModule::paintItem(ZPainterArea *area, QPoint point)
{
    // There is no arrow until the pointer leaves the press point, so a plain click never creates
    // one.
    if (point == m_startPoint)
        return;
    GraphModule *arrows = area->moduleFromName(EditorTools::name(EditorTools::Arrow));
    if (!arrows)
        return;
    // The first move away only starts the arrow at the press point; the pointer shapes it from the
    // next move on.
    if (!m_arrowStarted) {
        arrows->beginPaintItem(area, m_startPoint);
        m_arrowStarted = true;
        return;
    }
    arrows->paintItem(area, point);
    if (auto *arrow = qobject_cast<ArrowItem *>(arrows->lastItem())) {
        // The tip stays on the press, the tail follows the pointer, always 2 wide.
        arrow->setReverse(true);
        arrow->clearLine();
        arrow->setLineWidth(2);
        arrow->setLine(point, m_startPoint);
    }
}

void TextModule::endPaintItem(ZPainterArea *area, QPoint point)
{
    auto *text = new TextItem(area);
    m_item = text;
    createItem(text, area);
    // Example: a release at (200,100) gives a 125 by 17 box from (200,92), about centred on the
    // pointer.
    text->setGeometry(QRectF(point.x(), point.y() - 8, 125, 17));
    GraphModule *arrows = area->moduleFromName(EditorTools::name(EditorTools::Arrow));
    auto *arrow = arrows ? qobject_cast<ArrowItem *>(arrows->lastItem()) : nullptr;
    // The arrow is tied in only when this gesture started one and ended away from the press.
    if (point != m_startPoint && m_arrowStarted && arrow) {
        arrow->setCheck(false);
        arrow->setLine(point, m_startPoint);
        arrow->setReverse(false);
        text->linkArrow(arrow);
        arrow->clearLine();
        arrow->setLine(point, m_startPoint);
        arrow->setTextItem(text);
    }
    m_arrowStarted = false;
    addTostorage(text, area);
    text->setFocus(true);
    text->setReadOnly(false);
    text->update();
    text->calcGeometry(true);
    emit currentItemChange(text);
}
