/*
 * Implements the drawing surface. The constructor builds one module per editor tool, wires their
 * signals and the undo stack, and reads the stored settings. Mouse press, move and release then
 * reach the current module's begin, paint and end hooks. Colour, width and substrate move both
 * ways: the setters emit signals that write the value into the current item, while selecting an
 * item, undo and redo copy the item's values back. renderRect flattens the background and the
 * painted children into one image, and items that render what lies beneath them can re-enter it.
 */
#include "editor/zpainterarea.h"

#include "common/crosscursor.h"
#include "editor/blackoutarea.h"
#include "editor/colorpalette.h"
#include "editor/commands/abstracthistorycommand.h"
#include "editor/commands/colorchange.h"
#include "editor/commands/linewidthchange.h"
#include "editor/editortools.h"
#include "editor/items/abstractgraphitem.h"
#include "editor/items/lineitem.h"
#include "editor/items/penitem.h"
#include "editor/items/rectitem.h"
#include "editor/modules/blackoutmodule.h"
#include "settings/setting.h"
#include "statistics/analyticsevent.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QUndoStack>

#include <algorithm>

namespace {

std::function<Qt::KeyboardModifiers()> &modifierSource()
{
    // A function-local static, created on first use; setModifierSource replaces it for every later
    // keyboardModifiers() call.
    static std::function<Qt::KeyboardModifiers()> source = &ZPainterArea::systemKeyboardModifiers;
    return source;
}

// The move tool is recognised by this name in selection, press handling and settings.
const QString kMove = EditorTools::name(EditorTools::Move);

} // namespace

Qt::KeyboardModifiers ZPainterArea::keyboardModifiers()
{
    return modifierSource()();
}

void ZPainterArea::setModifierSource(std::function<Qt::KeyboardModifiers()> source)
{
    // An empty function restores the system query, so a test can drop its override by passing
    // nothing.
    modifierSource() = source ? std::move(source) : &ZPainterArea::systemKeyboardModifiers;
}

Qt::KeyboardModifiers ZPainterArea::systemKeyboardModifiers()
{
    // Computed once, because the platform does not change while the application runs.
    static const bool wayland = QGuiApplication::platformName() == QLatin1String("wayland");
    return wayland ? QGuiApplication::keyboardModifiers()
                   : QGuiApplication::queryKeyboardModifiers();
}

ZPainterArea::ZPainterArea(QQuickItem *parent) : QQuickItem(parent)
{
    // Modules are kept in the order EditorTools::all() lists them; moduleFromName returns the
    // first match in that order.
    for (const EditorTools::Tool &tool : EditorTools::all())
        m_modules << tool.create(this);
    // The veil of the blackout tool, below every item.
    m_blackoutArea = new BlackoutArea(this);
    m_blackoutArea->setPaintArea(this);
    // Items take their z from getLastZ(), which starts at 101, so the veil stays under each of
    // them.
    m_blackoutArea->setZ(100);
    // The lambda runs in the veil's context, so the connection ends when the veil is destroyed.
    connect(this, &ZPainterArea::updateBlackoutArea, m_blackoutArea,
            [this] { m_blackoutArea->update(); });
    for (GraphModule *module : qAsConst(m_modules)) {
        // Every module reports the item it finished here, and that item becomes current.
        connect(module, &GraphModule::currentItemChange, this, &ZPainterArea::setCurrentItem);
        connect(module, &GraphModule::updateBlackoutArea, this, &ZPainterArea::updateBlackoutArea);
        // The qobject_cast passes only for blackout modules, so only they can add veil regions.
        if (auto *blackout = qobject_cast<BlackoutModule *>(module))
            connect(blackout, &BlackoutModule::createNewBlackoutItem, m_blackoutArea,
                    &BlackoutArea::createNewBlackoutItem);
    }
    setObjectName(QStringLiteral("ZPainterArea"));

    // No provisional grab: the owning window hands over its own grab at once, and a second
    // screen-sized image would only cost time and memory.

    connect(this, &ZPainterArea::currentColorChanged, this, &ZPainterArea::setCurrentItemColor);
    connect(this, &ZPainterArea::currentLineWidthChanged, this, &ZPainterArea::setCurrentItemWidth);
    connect(this, &ZPainterArea::currentSubstrateChanged, this,
            &ZPainterArea::setCurrentItemSubstrate);
    connect(this, &ZPainterArea::currentColorXChanged, this, &ZPainterArea::setCurrentItemColorX);
    // checkBackgroundArea has an empty body, so this connection has no effect.
    connect(this, &ZPainterArea::currentModuleChanged, this, &ZPainterArea::checkBackgroundArea);

    // Parented to the area, so the stack and the commands it owns go with it.
    m_undoStack = new QUndoStack(this);
    connect(m_undoStack, &QUndoStack::canUndoChanged, this, &ZPainterArea::canUndoChange);
    connect(m_undoStack, &QUndoStack::canRedoChanged, this, &ZPainterArea::canRedoChange);

    // No module is current yet, so the width comes from the general widthColorLine key.
    readDrawingSettings();
    // A QQuickItem that accepts no buttons gets no press, and then no move or release either.
    setAcceptedMouseButtons(Qt::AllButtons);
}

void ZPainterArea::readDrawingSettings()
{
    Setting *settings = Setting::instance();
    // The setting stores a palette index, and the colour is looked up from it, so the index and
    // the colour stay in step.
    const int colorX = settings->getValue(QStringLiteral("colorColorLine")).toInt();
    setCurrentColorX(colorX);
    setCurrentColor(ColorPalette::colorAt(colorX));
    const QString widthKey =
        m_currentModule ? m_currentModule->widthSettingKey() : QStringLiteral("widthColorLine");
    setCurrentLineWidth(settings->getValue(widthKey).toInt());
    // Read, not written back: the store already holds it.
    const bool substrate = settings->getValue(QStringLiteral("substrate")).toBool();
    if (m_currentSubstrate != substrate) {
        m_currentSubstrate = substrate;
        emit currentSubstrateChanged(substrate);
    }
}

void ZPainterArea::setBackground(const QImage &background)
{
    // Compared by identity: a pixel-by-pixel comparison of two screens costs more than it saves.
    if (m_background.cacheKey() == background.cacheKey())
        return;
    m_background = background;
    // Shared, not copied: QImage detaches on write, so listeners cannot change ours.
    emit backgroundChanged(background);
}

void ZPainterArea::setSelectRect(const QRectF &rect)
{
    // Equal rectangles are dropped, so the veil and the listeners see only real changes.
    if (m_selectRect == rect)
        return;
    m_selectRect = rect;
    m_blackoutArea->setSelectRect(rect);
    emit selectRectChanged(rect);
}

QString ZPainterArea::currentModuleName() const
{
    return m_currentModule ? m_currentModule->name() : QString();
}

GraphModule *ZPainterArea::moduleFromName(const QString &name) const
{
    // A linear search by name, returning null when no module has that name; callers such as the
    // text tool check for this.
    for (GraphModule *module : m_modules)
        if (module->name() == name)
            return module;
    return nullptr;
}

bool ZPainterArea::isModuleSelect(const QString &name) const
{
    // With no current module the name is empty, so then only an empty name matches.
    return currentModuleName() == name;
}

void ZPainterArea::setCurrentColor(const QColor &color)
{
    // Each setter's equality guard matters because every change signal is connected to a slot that
    // writes into the current item.
    if (m_currentColor == color)
        return;
    m_currentColor = color;
    emit currentColorChanged(color);
}

void ZPainterArea::setCurrentColorX(int x)
{
    if (m_currentColorX == x)
        return;
    m_currentColorX = x;
    emit currentColorXChanged(x);
}

void ZPainterArea::setCurrentLineWidth(int width)
{
    if (m_currentLineWidth == width)
        return;
    m_currentLineWidth = width;
    emit currentLineWidthChanged(width);
}

void ZPainterArea::setCurrentSubstrate(bool substrate)
{
    if (m_currentSubstrate == substrate)
        return;
    m_currentSubstrate = substrate;
    // Unlike the colour and width setters, this one saves the substrate choice at once.
    Setting::instance()->setValue(QStringLiteral("substrate"), substrate);
    emit currentSubstrateChanged(substrate);
}

bool ZPainterArea::canUndo() const
{
    return m_undoStack->canUndo();
}

bool ZPainterArea::canRedo() const
{
    return m_undoStack->canRedo();
}

QList<AbstractGraphItem *> ZPainterArea::graphItems() const
{
    QList<AbstractGraphItem *> items;
    const QList<QQuickItem *> children = childItems();
    // Direct children only, kept when qobject_cast finds an AbstractGraphItem, in childItems()
    // order.
    for (QQuickItem *child : children)
        if (auto *item = qobject_cast<AbstractGraphItem *>(child))
            items.append(item);
    return items;
}

AbstractGraphItem *ZPainterArea::checkItem() const
{
    const QList<AbstractGraphItem *> items = graphItems();
    // Order in childItems(), not z, decides which of several checked items comes first.
    for (AbstractGraphItem *item : items)
        if (item->isCheck())
            return item;
    return nullptr;
}

void ZPainterArea::uncheckAllItem()
{
    const QList<AbstractGraphItem *> items = graphItems();
    for (AbstractGraphItem *item : items) {
        item->setCheck(false);
        // A text being typed into is not checked but holds the keyboard: it lets go too.
        item->setFocus(false);
    }
    // The current item is forgotten without emitting currentItemChange.
    m_currentItem = nullptr;
}

void ZPainterArea::setCrossCursor()
{
    setCursor(crossCursor());
}

void ZPainterArea::reportUsage(int category, int action, const QString &value)
{
    emit usageEvent(category, action, value);
}

void ZPainterArea::setCurrentModule(const QString &name)
{
    // The click is reported first, even when the name is unknown or selects the active tool again.
    reportUsage(AnalyticsEvent::CategoryTool, AnalyticsEvent::ActionClick, name);
    GraphModule *found = moduleFromName(name);
    // Saved because uncheckAllItem below clears m_currentItem; it is put back after the width is
    // applied, except for the move tool.
    AbstractGraphItem *remembered = m_currentItem;
    // Example: with Pen active, choosing Pen again, or a name no module has, takes the else branch
    // and leaves no tool active.
    if (found && (!m_currentModule || m_currentModule->name() != name)) {
        m_currentModule = found;
        emit currentModuleChanged(found->name());
    } else {
        // Choosing the active tool again switches tools off.
        m_currentModule = nullptr;
        emit currentModuleChanged(QString());
    }

    Setting *settings = Setting::instance();
    // Any tool other than move lets every item go and becomes the tool selectLastModule returns
    // to; the move tool instead marks the current item as checked.
    if (name != kMove) {
        emit currentItemChange(m_currentItem);
        uncheckAllItem();
        m_lastModuleName = name;
    } else if (m_currentItem) {
        m_currentItem->setCheck(true);
    }

    setCursor(found ? found->cursor() : crossCursor());

    // With the move tool nothing was let go, so no width is reloaded and no item needs restoring.
    if (name == kMove) {
        settings->setValue(QStringLiteral("lastGraphTools"), name);
        return;
    }
    const QString widthKey = found ? found->widthSettingKey() : QStringLiteral("widthColorLine");
    // The previous item was let go above, so this width does not reach it.
    setCurrentLineWidth(settings->getValue(widthKey).toInt());
    // The item becomes current again, but is not checked or focused.
    m_currentItem = remembered;
    settings->setValue(QStringLiteral("lastGraphTools"), name);
}

void ZPainterArea::selectLastModule()
{
    // Toggles between the move tool and the last other tool chosen; before any was chosen, the
    // empty name switches tools off.
    if (!isModuleSelect(kMove))
        setCurrentModule(kMove);
    else
        setCurrentModule(m_lastModuleName);
}

void ZPainterArea::takeSettingsFrom(AbstractGraphItem *item)
{
    // Each value is copied and its change signal emitted only when it differs; the signals still
    // reach the current item through the constructor's connections.
    setCurrentLineWidth(item->lineWidth());
    if (item->color() != m_currentColor) {
        m_currentColor = item->color();
        emit currentColorChanged(m_currentColor);
    }
    if (item->colorX() != m_currentColorX) {
        m_currentColorX = item->colorX();
        emit currentColorXChanged(m_currentColorX);
    }
}

void ZPainterArea::setCurrentItem(AbstractGraphItem *item)
{
    // Null, or the item already current, is ignored, so an item reported again is not refocused
    // and its settings are not read again.
    if (!item || item == m_currentItem)
        return;
    m_currentItem = item;
    item->setFocus(true);
    emit currentItemChange(item);
    takeSettingsFrom(item);
    // The substrate goes through its setter, so selecting an item also saves its backing choice.
    setCurrentSubstrate(item->substrate());
}

void ZPainterArea::setCurrentItemColor(const QColor &color)
{
    // These slots follow the area's change signals; with no current item, a change updates only
    // the area.
    if (m_currentItem)
        m_currentItem->setColor(color);
}

void ZPainterArea::setCurrentItemColorX(int x)
{
    if (m_currentItem)
        m_currentItem->setColorX(x);
}

void ZPainterArea::setCurrentItemWidth(int width)
{
    if (m_currentItem)
        m_currentItem->setLineWidth(width);
}

void ZPainterArea::setCurrentItemSubstrate(bool substrate)
{
    if (m_currentItem)
        m_currentItem->setSubstrate(substrate);
}

void ZPainterArea::updateBlurItem()
{
    // Blur items re-render what lies under them; they arrive with their own tool.
    const QList<QQuickItem *> children = childItems();
    for (QQuickItem *child : children)
        if (auto *item = qobject_cast<AbstractGraphItem *>(child))
            if (item->name() == QLatin1String("Blur"))
                item->update();
}

void ZPainterArea::checkBackgroundArea(const QString &) {}

void ZPainterArea::currentFromStack()
{
    // The command just below the index is the last one applied. Example: after three pushes and
    // one undo the index is 2, so command 1 names the item.
    const int below = m_undoStack->index() - 1;
    if (m_undoStack->count() > 0 && below >= 0) {
        // Only commands derived from AbstractHistoryCommand name an item; any other command leaves
        // the current item as it is.
        if (auto *command =
                dynamic_cast<const AbstractHistoryCommand *>(m_undoStack->command(below)))
            setCurrentItem(command->item());
    }
}

void ZPainterArea::checkUndo()
{
    // Here currentFromStack runs only after a real undo, whereas checkRedo runs it in every case.
    if (m_undoStack->canUndo()) {
        m_undoStack->undo();
        currentFromStack();
    }
    if (m_currentItem)
        takeSettingsFrom(m_currentItem);
    // The veil is asked to repaint after every undo request, even when there was nothing to undo.
    emit updateBlackoutArea();
}

void ZPainterArea::checkRedo()
{
    if (m_undoStack->canRedo())
        m_undoStack->redo();
    currentFromStack();
    if (m_currentItem)
        takeSettingsFrom(m_currentItem);
    emit updateBlackoutArea();
}

void ZPainterArea::pushLineWidthChange(int value, int oldVallue)
{
    // The width is saved under the active tool's key before anything else, so it is kept even when
    // no item is current.
    if (m_currentModule)
        Setting::instance()->setValue(m_currentModule->widthSettingKey(), value);
    reportUsage(AnalyticsEvent::CategorySize, AnalyticsEvent::ActionChange, QString::number(value));
    // Only a change on a current item becomes an undo step.
    if (m_currentItem)
        m_undoStack->push(new LineWidthChange(m_currentItem, value, oldVallue));
}

void ZPainterArea::pushColorChange(int xValue, int oldXValue)
{
    // The usage label is the colour's name, looked up from the palette index.
    reportUsage(AnalyticsEvent::CategoryColor, AnalyticsEvent::ActionChange,
                ColorPalette::colorAt(xValue).name());
    if (m_currentItem)
        m_undoStack->push(new ColorChange(m_currentItem, xValue, oldXValue));
}

void ZPainterArea::mousePressEvent(QMouseEvent *event)
{
    if (!m_currentModule)
        return;
    const QPoint point = event->localPos().toPoint();
    // The topmost visible child under the press.
    QQuickItem *hit = nullptr;
    const QList<QQuickItem *> children = childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible() || !child->contains(child->mapFromItem(this, point)))
            continue;
        // Example: of two children under the press with z 101 and 102, the second wins; with equal
        // z the later one in childItems() wins, because the test is >=.
        if (!hit || child->z() >= hit->z())
            hit = child;
    }
    // With the move tool, a press on an annotation is ignored, so it goes on to the item under it.
    if (qobject_cast<AbstractGraphItem *>(hit) && isModuleSelect(kMove)) {
        event->ignore();
        return;
    }
    // Any other press lets every item go before the module starts, so no earlier item stays
    // checked or focused.
    uncheckAllItem();
    // This flag gates move and release, so motion from a press that was passed on reaches no
    // module.
    m_pressed = true;
    m_currentModule->beginPaintItem(this, point);
}

void ZPainterArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_currentModule || !m_pressed)
        return;
    m_currentModule->paintItem(this, event->localPos().toPoint());
    // Only modules that shape the veil trigger its repaint on each move.
    if (m_currentModule->shapesVeil())
        emit updateBlackoutArea();
}

void ZPainterArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_currentModule)
        return;
    if (m_pressed)
        m_currentModule->endPaintItem(this, event->localPos().toPoint());
    // Cleared on every release, even when the press was passed on.
    m_pressed = false;
}

void ZPainterArea::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    if (newGeometry.width() != oldGeometry.width()) {
        // The flag flips on each width change, and items scale only when it turns true: on the
        // first, third and later changes of a run. A change that keeps the width resets the flag.
        m_rescale = !m_rescale;
        // A zero old width would divide by zero, so a first layout only flips the flag.
        if (m_rescale && oldGeometry.width() > 0) {
            // Example: a width going from 800 to 1200 gives r = 1.5, so an item at (100,40) sized
            // 60 by 20 moves to (150,60) and is given 90 by 30.
            const qreal r = newGeometry.width() / oldGeometry.width();
            const QList<AbstractGraphItem *> items = graphItems();
            for (AbstractGraphItem *item : items) {
                const QRectF g = item->geometry();
                item->move(r * g.x(), r * g.y());
                const QRectF box(item->x(), item->y(), item->width(), item->height());
                const QRectF scaled(box.x(), box.y(), box.width() * r, box.height() * r);
                // Texts keep their size.
                if (auto *rect = qobject_cast<RectItem *>(item))
                    rect->setRect(scaled);
                else if (auto *line = qobject_cast<LineItem *>(item))
                    line->setRect(scaled);
                else if (auto *pen = qobject_cast<PenItem *>(item))
                    pen->updatePoint(box, scaled);
            }
        }
    } else {
        m_rescale = false;
    }
    // The base call comes last, after every item has been placed for the new width.
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
}

QImage ZPainterArea::renderRect(const QRect &rect, double maxZ, bool antialiasing, bool)
{
    const QRect area = rect.normalized();
    const QSize size{int(width()), int(height())};
    // Cutting first and painting into the cut gives the same pixels as painting over the
    // whole background and cutting afterwards, without copying the whole screen. A background
    // of another size (a grab at a pixel ratio above 1, a zoomed panorama) is measured in its
    // own pixels: the cut is taken there and brought to the area's scale.
    QImage result;
    // An empty area size takes the background as it is, which avoids dividing by zero below.
    if (m_background.size() == size || size.isEmpty()) {
        result = m_background.copy(area);
    } else {
        // Example: a 3840 by 2160 grab under a 1920 by 1080 area gives sx = sy = 2, so the cut
        // (10,10,100,50) is taken as (20,20,200,100) and scaled back to 100 by 50.
        const qreal sx = qreal(m_background.width()) / size.width();
        const qreal sy = qreal(m_background.height()) / size.height();
        const QRect source =
            QRectF(area.x() * sx, area.y() * sy, area.width() * sx, area.height() * sy)
                .toAlignedRect();
        result = m_background.copy(source).scaled(area.size(), Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation);
    }
    // The result is measured in area pixels, whatever ratio the grab carried.
    result.setDevicePixelRatio(1.0);

    // In the order the screen stacks them: by z, siblings of one z in the order they were made
    // (blurs sit low, just above the background, whenever they were drawn).
    QList<QQuickItem *> children = childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    // A blur being rendered renders what lies below it: this can nest.
    const bool outerRendering = m_rendering;
    m_rendering = true;
    QPainter painter(&result);
    if (antialiasing)
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Shifting by the cut's corner lets each item paint in area coordinates and still land in the
    // right place in the smaller image.
    painter.translate(-area.topLeft());
    for (QQuickItem *child : qAsConst(children)) {
        auto *item = qobject_cast<QQuickPaintedItem *>(child);
        const QRect box(int(child->x()), int(child->y()), int(child->width()),
                        int(child->height()));
        // maxZ leaves out the calling item and everything above it, so a blur renders only what
        // lies below itself; children that are not painted items are skipped.
        if (!item || !child->isVisible() || child->z() >= maxZ || !box.intersects(area))
            continue;
        painter.save();
        // A transparent pen and brush give each item a blank start; save and restore undo whatever
        // it changes.
        painter.setBrush(Qt::transparent);
        painter.setPen(Qt::transparent);
        painter.translate(child->x(), child->y());
        item->paint(&painter);
        painter.restore();
    }
    // The outer value is restored, not cleared, so a nested render does not end the outer one's
    // rendering state.
    m_rendering = outerRendering;
    return result;
}
