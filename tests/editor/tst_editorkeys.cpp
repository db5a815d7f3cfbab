/*
 * Feeds EditorKeys::action a table of rows, each a key, its modifiers, an auto-repeat flag and an
 * editor state, and checks the action, share target and tool name it returns. It then checks the
 * EditorTools table and the toolbar model built from it. The helpers in the anonymous namespace
 * build the EditorKeyState values the rows need from one default state. Every check calls
 * functions or temporary objects directly, so the rows depend on no shared state and on no order
 * of slots.
 */
#include "common/sharetarget.h"
#include "editor/editorkeys.h"
#include "editor/editortools.h"

#include <QtTest>

// QtTest columns and QFETCH keep their values in QVariant, so both types must be registered as
// metatypes before keys_data can add columns of them.
Q_DECLARE_METATYPE(EditorKeys::Action)
Q_DECLARE_METATYPE(EditorKeyState)

// The key rules every editor window shares, from a table: no window, no event loop.
class TestEditorKeys : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs keys_data with keys by name and runs keys once for each row added there.
    void keys_data();
    void keys();
    void everyToolKeyPicksItsTool();
    void toolTableIsConsistent();
};

namespace {

// Matches are exact modifier sets, so the rows use these fixed combinations; one extra modifier
// can change the result, as the Ctrl+Alt+Shift+Z row shows.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// A capture with a finished selection and nothing being typed.
EditorKeyState selected()
{
    // Relies on the defaults of EditorKeyState meaning a finished selection with no text being
    // typed; each other helper starts from these defaults and changes only the fields it sets.
    return EditorKeyState();
}

// Both fields must change: an empty, unfinished selection is the case in which Ctrl+C copies the
// colour instead of the picture.
EditorKeyState nothingSelected()
{
    EditorKeyState state;
    state.selectionEmpty = true;
    state.selectionComplete = false;
    return state;
}

// The selection exists but is not finished, which is enough to turn tool letters off.
EditorKeyState stillSelecting()
{
    EditorKeyState state;
    state.selectionComplete = false;
    return state;
}

// textSelected decides Ctrl+C while typing: true copies the text, false still copies the picture.
EditorKeyState typing(bool withSelectedText)
{
    EditorKeyState state;
    state.typingIntoText = true;
    state.textSelected = withSelectedText;
    return state;
}

} // namespace

void TestEditorKeys::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<EditorKeyState>("state");
    QTest::addColumn<EditorKeys::Action>("action");
    QTest::addColumn<int>("share");
    QTest::addColumn<QString>("tool");

    // The defaults let most rows leave out share 0, an empty tool and no auto-repeat, even though
    // auto-repeat is the third column; the lambda puts the values back into column order before
    // streaming them.
    const auto row = [](const char *name, int key, Qt::KeyboardModifiers modifiers,
                        EditorKeyState state, EditorKeys::Action action, int share = 0,
                        const QString &tool = QString(), bool autoRepeat = false) {
        QTest::newRow(name) << key << modifiers << autoRepeat << state << action << share << tool;
    };

    // Ctrl+C: the colour with nothing selected, the selected text of a text, else the picture.
    row("Ctrl+C, nothing selected: colour", Qt::Key_C, kCtrl, nothingSelected(),
        EditorKeys::CopyColour);
    row("Ctrl+C with a selection: picture", Qt::Key_C, kCtrl, selected(), EditorKeys::Copy);
    row("Ctrl+C typing with selected text: text", Qt::Key_C, kCtrl, typing(true),
        EditorKeys::CopyText);
    row("Ctrl+C typing without selected text: picture", Qt::Key_C, kCtrl, typing(false),
        EditorKeys::Copy);
    // Shift does not change the copy shortcut, so C is not among the share letters.
    row("Ctrl+Shift+C copies as well", Qt::Key_C, kCtrlShift, selected(), EditorKeys::Copy);
    // Accept and save.
    row("Ctrl+Return accepts", Qt::Key_Return, kCtrl, selected(), EditorKeys::Accept);
    // Enter on the keypad also carries KeypadModifier; the row shows that this extra flag does not
    // stop the accept.
    row("Ctrl+Enter accepts", Qt::Key_Enter, kCtrl | Qt::KeypadModifier, selected(),
        EditorKeys::Accept);
    row("Ctrl+Return while typing accepts", Qt::Key_Return, kCtrl, typing(false),
        EditorKeys::Accept);
    // Accept needs Ctrl; plain Return maps to no action.
    row("plain Return does nothing here", Qt::Key_Return, kNone, selected(), EditorKeys::None);
    row("Ctrl+S saves", Qt::Key_S, kCtrl, selected(), EditorKeys::Save);
    row("Ctrl+Shift+S saves too", Qt::Key_S, kCtrlShift, selected(), EditorKeys::Save);
    // Shares need Shift.
    row("Ctrl+Shift+V", Qt::Key_V, kCtrlShift, selected(), EditorKeys::Share, ShareVK);
    row("Ctrl+Shift+O", Qt::Key_O, kCtrlShift, selected(), EditorKeys::Share, ShareOdnoklassniki);
    row("Ctrl+Shift+F", Qt::Key_F, kCtrlShift, selected(), EditorKeys::Share, ShareFacebook);
    row("Ctrl+Shift+T", Qt::Key_T, kCtrlShift, selected(), EditorKeys::Share, ShareTwitter);
    row("Ctrl+Shift+E", Qt::Key_E, kCtrlShift, selected(), EditorKeys::Share, ShareMail);
    // Without Shift the share letters give no action, and V and E are not read as tool letters
    // either, because Ctrl is held.
    row("Ctrl+V without Shift is nothing", Qt::Key_V, kCtrl, selected(), EditorKeys::None);
    row("Ctrl+E without Shift picks no tool", Qt::Key_E, kCtrl, selected(), EditorKeys::None);
    // Undo and redo.
    row("Ctrl+Z undoes", Qt::Key_Z, kCtrl, selected(), EditorKeys::Undo);
    row("Ctrl+Shift+Z redoes", Qt::Key_Z, kCtrlShift, selected(), EditorKeys::Redo);
    // Redo needs Ctrl and Shift with nothing else, while undo still matches when Alt is added, so
    // this row expects Undo rather than None.
    row("Ctrl+Alt+Shift+Z is not exactly Ctrl+Shift: undo", Qt::Key_Z, kCtrlShift | Qt::AltModifier,
        selected(), EditorKeys::Undo);
    // Letters pick tools once the selection is made and nothing is typed.
    row("R picks Rect", Qt::Key_R, kNone, selected(), EditorKeys::PickTool, 0,
        QStringLiteral("Rect"));
    // Shift alone does not stop a tool letter, unlike Alt or Meta below.
    row("Shift+R picks Rect", Qt::Key_R, Qt::ShiftModifier, selected(), EditorKeys::PickTool, 0,
        QStringLiteral("Rect"));
    row("R while typing is a letter", Qt::Key_R, kNone, typing(false), EditorKeys::None);
    row("R while still selecting", Qt::Key_R, kNone, stillSelecting(), EditorKeys::None);
    // autoRepeat is true here, so holding R down after the first press picks nothing more.
    row("R held down repeats nothing", Qt::Key_R, kNone, selected(), EditorKeys::None, 0, QString(),
        true);
    row("Alt+R is not a tool key", Qt::Key_R, Qt::AltModifier, selected(), EditorKeys::None);
    row("Meta+R is not a tool key", Qt::Key_R, Qt::MetaModifier, selected(), EditorKeys::None);
    row("Q is no tool", Qt::Key_Q, kNone, selected(), EditorKeys::None);
    // EditorKeys gives Escape no action; the window deals with it.
    row("Escape is the window's own", Qt::Key_Escape, kNone, selected(), EditorKeys::None);
}

void TestEditorKeys::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(EditorKeyState, state);
    QFETCH(EditorKeys::Action, action);
    QFETCH(int, share);
    QFETCH(QString, tool);

    // Every row compares all three fields of the result, so a row expecting None also checks that
    // no share and no tool come back.
    const EditorKeys::Result result = EditorKeys::action(key, modifiers, autoRepeat, state);
    QCOMPARE(result.action, action);
    QCOMPARE(result.share, share);
    QCOMPARE(result.tool, tool);
}

void TestEditorKeys::everyToolKeyPicksItsTool()
{
    // The letters the capture window's help and tooltips promise.
    const QList<QPair<int, QString>> promised = {
        {Qt::Key_M, "Move"}, {Qt::Key_R, "Rect"},  {Qt::Key_E, "Ellipse"}, {Qt::Key_N, "Counter"},
        {Qt::Key_L, "Line"}, {Qt::Key_A, "Arrow"}, {Qt::Key_P, "Pen"},     {Qt::Key_H, "Marker"},
        {Qt::Key_T, "Text"}, {Qt::Key_B, "Blur"},  {Qt::Key_K, "Blackout"}};
    // Each promised letter, with no modifiers and a finished selection, must give PickTool and
    // exactly that tool name.
    for (const auto &entry : promised) {
        const EditorKeys::Result result = EditorKeys::action(entry.first, kNone, false, selected());
        QCOMPARE(result.action, EditorKeys::PickTool);
        QCOMPARE(result.tool, entry.second);
    }
}

void TestEditorKeys::toolTableIsConsistent()
{
    // Ids index the table, names, keys and places are unique, and only the panorama's tool
    // has no button.
    QSet<QString> names;
    QSet<int> keys;
    QSet<int> places;
    QStringList withoutButton;
    const QVector<EditorTools::Tool> &tools = EditorTools::all();
    for (int i = 0; i < tools.size(); ++i) {
        const EditorTools::Tool &tool = tools.at(i);
        // A tool's id equals its index, so the table can be indexed by id.
        QCOMPARE(int(tool.id), i);
        // find returns a pointer into the same table; comparing addresses proves it finds this
        // entry, not an equal copy.
        QCOMPARE(EditorTools::find(tool.name), &tool);
        QVERIFY2(!names.contains(tool.name), qPrintable(tool.name));
        names.insert(tool.name);
        // A key of 0 means the tool has no letter, so it is left out of the uniqueness check.
        if (tool.key) {
            QVERIFY2(!keys.contains(tool.key), qPrintable(tool.name));
            keys.insert(tool.key);
        }
        // A negative button means the tool has no place on the strip; only places of 0 or more
        // must be unique.
        if (tool.button >= 0) {
            QVERIFY2(!places.contains(tool.button), qPrintable(tool.name));
            places.insert(tool.button);
        }
        if (tool.button < 0)
            withoutButton << tool.name;
    }
    // Exactly one tool has no button, and it is the one named Ponoram.
    QCOMPARE(withoutButton, QStringList{QStringLiteral("Ponoram")});

    // The strip's order, left to right, with the tooltip texts of the platform asked for.
    QStringList strip;
    // toolBar gives one map per button, with at least the keys name, icon and sub; its argument
    // picks how the tooltip writes the modifiers.
    const QVariantList buttons = EditorTools().toolBar(false);
    for (const QVariant &button : buttons)
        strip << button.toMap().value(QStringLiteral("name")).toString();
    QCOMPARE(strip, (QStringList{"Move", "Pen", "Marker", "Line", "Arrow", "Text", "Ellipse",
                                 "Rect", "Counter", "Blur", "Blackout"}));
    // Index 7 of the strip order above is Rect.
    const QVariantMap rect = buttons.at(7).toMap();
    QCOMPARE(rect.value(QStringLiteral("icon")).toString(), QStringLiteral("rect"));
    QCOMPARE(rect.value(QStringLiteral("sub")).toString(),
             QStringLiteral("+ Shift - draw square.\n+ Ctrl - draws a filled."));
    // With true the same tooltip uses the ⇧ and ⌘ symbols instead of the words Shift and Ctrl.
    QCOMPARE(EditorTools().toolBar(true).at(7).toMap().value(QStringLiteral("sub")).toString(),
             QStringLiteral("⇧ - draw square.\n⌘ - draws a filled."));
    // An unknown name gives a null pointer, not an entry.
    QVERIFY(!EditorTools::find(QStringLiteral("Nothing")));
}

// Runs with a core application only; nothing here needs a window system.
QTEST_GUILESS_MAIN(TestEditorKeys)
#include "tst_editorkeys.moc"
