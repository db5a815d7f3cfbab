/*
 * Holds one static table of editor tools and everything derived from it: lookup by id, by name and
 * by key, the toolbar model the scenes show, and QML type registration. Each entry gives the
 * tool's name, its button position, icon and shortcut key, a translatable title, a hint for other
 * platforms and one for macOS, and a factory for its module. all() builds the table on its first
 * call, and the other functions only read it.
 */
#include "editor/editortools.h"

#include "editor/blackoutarea.h"
#include "editor/cursorshapearea.h"
#include "editor/items/abstractgraphitem.h"
#include "editor/modules/arrowmodule.h"
#include "editor/modules/blackoutmodule.h"
#include "editor/modules/blurmodule.h"
#include "editor/modules/countermodule.h"
#include "editor/modules/ellipsemodule.h"
#include "editor/modules/linemodule.h"
#include "editor/modules/markermodule.h"
#include "editor/modules/movemodule.h"
#include "editor/modules/penmodule.h"
#include "editor/modules/ponorammodule.h"
#include "editor/modules/rectmodule.h"
#include "editor/modules/textmodule.h"
#include "editor/wheelarea.h"
#include "editor/zpainterarea.h"

#include <QQmlEngine>
#include <QVariantMap>

#include <algorithm>

namespace {

// One factory per module type. Each table entry stores it as a function pointer, so a module is
// created only when asked for, with the given parent.
template <typename Module> GraphModule *make(QObject *parent)
{
    return new Module(parent);
}

} // namespace

// name() indexes this vector by Id, so each entry's position has to equal its Id.
// QT_TRANSLATE_NOOP only marks strings for extraction under the ToolBar context; the texts stay
// untranslated here.
const QVector<EditorTools::Tool> &EditorTools::all()
{
    // clang-format off
    static const QVector<Tool> tools = {
        {Move, QStringLiteral("Move"), 0, QStringLiteral("move"), Qt::Key_M,
         QT_TRANSLATE_NOOP("ToolBar", "<b>Tool Move and transform</b>"),
         QT_TRANSLATE_NOOP("ToolBar", "Space - Switching to tool \"Move\""),
         QT_TRANSLATE_NOOP("ToolBar", "Space - Switching to tool \"Move\""), &make<MoveModule>},
        {Pen, QStringLiteral("Pen"), 1, QStringLiteral("pen"), Qt::Key_P,
         QT_TRANSLATE_NOOP("ToolBar", "<b>Tool Pen</b>"),
         QT_TRANSLATE_NOOP("ToolBar", "+ Shift - Drawing a straight line"),
         QT_TRANSLATE_NOOP("ToolBar", "⇧ - Drawing a straight line"), &make<PenModule>},
        {Rect, QStringLiteral("Rect"), 7, QStringLiteral("rect"), Qt::Key_R,
         QT_TRANSLATE_NOOP("ToolBar", "<b>Tool Rectangle</b>"),
         QT_TRANSLATE_NOOP("ToolBar", "+ Shift - draw square.\n+ Ctrl - draws a filled."),
         QT_TRANSLATE_NOOP("ToolBar", "⇧ - draw square.\n⌘ - draws a filled."),
         &make<RectModule>},
        {Ellipse, QStringLiteral("Ellipse"), 6, QStringLiteral("circle"), Qt::Key_E,
         QT_TRANSLATE_NOOP("ToolBar", "<b>Tool Ellipse</b>"),
         QT_TRANSLATE_NOOP("ToolBar", "+ Shift - draw circle.\n+ Ctrl - draws a filled."),
         QT_TRANSLATE_NOOP("ToolBar", "⇧ - draw circle.\n⌘ - draws a filled."),
         &make<EllipseModule>},
        {Line, QStringLiteral("Line"), 3, QStringLiteral("line"), Qt::Key_L,
         QT_TRANSLATE_NOOP("ToolBar", "<b>Tool Line</b>"),
         QT_TRANSLATE_NOOP("ToolBar", "+ Shift - drawing a straight line at angles of 45°."),
         QT_TRANSLATE_NOOP("ToolBar", "⇧ - drawing a straight line at angles of 45°."),
         &make<LineModule>},
        {Arrow, QStringLiteral("Arrow"), 4, QStringLiteral("arrow"), Qt::Key_A,
         QT_TRANSLATE_NOOP("ToolBar", "<b>Tool Arrow</b>"),
         QT_TRANSLATE_NOOP("ToolBar", "+ Shift - drawing arrows at angles of 45°."),
         QT_TRANSLATE_NOOP("ToolBar", "⇧ - drawing arrows at angles of 45°."),
         &make<ArrowModule>},
        {Text, QStringLiteral("Text"), 5, QStringLiteral("text"), Qt::Key_T,
         QT_TRANSLATE_NOOP("ToolBar", "<b>Tool Text</b>"),
         QT_TRANSLATE_NOOP("ToolBar", "When you move the mouse while pressing the pre-draws an "
                                      "arrow pointing to the location."),
         QT_TRANSLATE_NOOP("ToolBar", "When you move the mouse while pressing the pre-draws an "
                                      "arrow pointing to the location."),
         &make<TextModule>},
        {Blur, QStringLiteral("Blur"), 9, QStringLiteral("blur"), Qt::Key_B,
         QT_TRANSLATE_NOOP("ToolBar", "<b>Tool Blur</b>"), "", "", &make<BlurModule>},
        {Counter, QStringLiteral("Counter"), 8, QStringLiteral("counter"), Qt::Key_N,
         QT_TRANSLATE_NOOP("ToolBar", "<b>Tool Counter</b>"), "", "", &make<CounterModule>},
        {Marker, QStringLiteral("Marker"), 2, QStringLiteral("marker"), Qt::Key_H, // highlighter
         QT_TRANSLATE_NOOP("ToolBar", "<b>Tool Marker</b>"),
         QT_TRANSLATE_NOOP("ToolBar", "+ Shift - Drawing a straight line"),
         QT_TRANSLATE_NOOP("ToolBar", "⇧ - Drawing a straight line"), &make<MarkerModule>},
        {Blackout, QStringLiteral("Blackout"), 10, QStringLiteral("blackout"), Qt::Key_K,
         QT_TRANSLATE_NOOP("ToolBar", "<b>Tool Blackout</b>"), "", "", &make<BlackoutModule>},
        // The panorama's own tool: no button and no key.
        {Ponoram, QStringLiteral("Ponoram"), -1, QString(), 0, "", "", "", &make<PonoramModule>},
    };
    // clang-format on
    return tools;
}

QString EditorTools::name(Id id)
{
    // Relies on table position equalling the Id. An id past the end is out of range for at().
    return all().at(id).name;
}

const EditorTools::Tool *EditorTools::find(const QString &name)
{
    // Returns a pointer into the static table that stays valid for the program's life, or null
    // when no tool has that name.
    for (const Tool &tool : all())
        if (tool.name == name)
            return &tool;
    return nullptr;
}

QString EditorTools::forKey(int key)
{
    // Key 0 is the panorama tool's placeholder. Without this check, a key of 0 would return
    // "Ponoram".
    if (key == 0)
        return QString();
    // The keys in the table are all different, so the first match is the only one.
    for (const Tool &tool : all())
        if (tool.key == key)
            return tool.name;
    return QString();
}

// Builds one map per toolbar button; mac picks the hint with macOS key symbols.
QVariantList EditorTools::toolBar(bool mac) const
{
    QVariantList buttons;
    QVector<const Tool *> strip;
    // A negative button position, as the panorama tool has, keeps a tool off the toolbar.
    for (const Tool &tool : all())
        if (tool.button >= 0)
            strip << &tool;
    // Sorting by button position gives Move (0), Pen (1), Marker (2), Line (3), Arrow (4), Text
    // (5), Ellipse (6), Rect (7), Counter (8), Blur (9), Blackout (10).
    std::sort(strip.begin(), strip.end(),
              [](const Tool *a, const Tool *b) { return a->button < b->button; });
    for (const Tool *tool : qAsConst(strip)) {
        // Title and hint are decoded from UTF-8 because the macOS hints hold symbols such as ⇧ and
        // ⌘; they are passed on as source text, not translated.
        buttons << QVariantMap{
            {QStringLiteral("name"), tool->name},
            {QStringLiteral("icon"), tool->icon},
            {QStringLiteral("title"), QString::fromUtf8(tool->title)},
            {QStringLiteral("sub"), QString::fromUtf8(mac ? tool->hintMac : tool->hint)}};
    }
    return buttons;
}

void EditorTools::registerQmlTypes()
{
    // Every type is registered under the ZeltoComponent 1.0 module, which the scenes import.
    const char *uri = "ZeltoComponent";
    qmlRegisterType<ZPainterArea>(uri, 1, 0, "ZPainterArea");
    qmlRegisterType<BlackoutArea>(uri, 1, 0, "BlackoutArea");
    qmlRegisterType<AbstractGraphItem>(uri, 1, 0, "AbstractGraphItem");
    qmlRegisterType<CursorShapeArea>(uri, 1, 0, "CursorShapeArea");
    qmlRegisterType<WheelArea>(uri, 1, 0, "WheelArea");
    // The callback creates a separate EditorTools for each QML engine, and that engine takes
    // ownership of it.
    qmlRegisterSingletonType<EditorTools>(
        uri, 1, 0, "EditorTools",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new EditorTools; });
}
