/*
 * Tests the text tool of ZPainterArea without a window. Each test gets a fresh area, makes a text
 * item by a simulated click through the "Text" module, and sends key press/release pairs straight
 * to that item. keys() turns a short script into those events, and withCursor() renders the item's
 * lines with a "|" at the cursor so a whole editing state compares as one string. keyTable runs a
 * data-driven table of editing cases, checking text, cursor, selection, clipboard and undo
 * history. The remaining tests check box geometry while typing and wrapping, font size taken from
 * the line width, undo of TextChange, keys on a read-only item, and the rendered picture.
 */
#include "common/zeltoresources.h"
#include "editor/commands/textchange.h"
#include "editor/items/arrowitem.h"
#include "editor/items/textitem.h"
#include "editor/modules/graphmodule.h"
#include "editor/zpainterarea.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QUndoStack>
#include <QtTest>

#include <memory>

// The text item's editor without a window: keys sent straight to the item.
class TestTextItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keyTable_data();
    void keyTable();
    void clickMakesEmptyEditableText();
    void wrapsAtTheSelectionsRightEdge();
    void returnGrowsDownwards();
    void widthSetsTheFont();
    void textChangeUndone();
    void readOnlyKeysMoveAndDelete();
    void flatPictureHasNoCaretOrHighlight();

private:
    TextItem *clickText(QPoint at);
    void keys(TextItem *item, const QString &script);

    std::unique_ptr<ZPainterArea> m_area;
};

namespace {

// Press and release are both delivered synchronously by sendEvent, so the item has handled the key
// before this returns; the key code picks the action and the text carries the character that gets
// typed.
void sendKey(QQuickItem *item, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(item, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(item, &release);
}

// The text with "|" at the cursor.
QString withCursor(const TextItem *item)
{
    // Lines are indexed by the cursor's y and the column by its x, so cursor (0, 1) on lines "ab"
    // and "cd" gives "ab\n|cd"; the cursor's line must exist.
    QStringList lines = item->lines();
    const QPoint cursor = item->cursorPosition();
    lines[cursor.y()].insert(cursor.x(), QLatin1Char('|'));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void TestTextItem::initTestCase()
{
    // Runs once before all tests, ahead of any area being built.
    initZeltoResources();
}

void TestTextItem::init()
{
    // A new area per test, so every test sees its own empty undo stack; keyTable counts on this
    // when it expects exactly one entry.
    m_area = std::make_unique<ZPainterArea>();
    m_area->setSize(QSizeF(1200, 800));
    // The selection spans x from 50 to 950; wrapsAtTheSelectionsRightEdge relies on that right
    // edge.
    m_area->setSelectRect(QRectF(50, 50, 900, 600));
    // Line width 2 is what gives a new text item point size 13.5 in clickMakesEmptyEditableText.
    m_area->setCurrentLineWidth(2);
}

void TestTextItem::cleanup()
{
    // Destroys the area and its items, so nothing carries over to the next test's init().
    m_area.reset();
}

TextItem *TestTextItem::clickText(QPoint at)
{
    GraphModule *tool = m_area->moduleFromName(QStringLiteral("Text"));
    // Begin and end at the same point make a click with no drag.
    tool->beginPaintItem(m_area.get(), at);
    tool->endPaintItem(m_area.get(), at);
    // Null when the tool's last item is not a TextItem; callers check this with QVERIFY.
    return qobject_cast<TextItem *>(tool->lastItem());
}

// Plain characters are typed; <Name> and <S-Name>/<C-Name> are keys with Shift or Control.
void TestTextItem::keys(TextItem *item, const QString &script)
{
    // Single letters are listed so that <C-a>, <C-c>, <C-v> and <S-A> can be named; other letters
    // only come in as plain characters.
    static const QHash<QString, int> named = {{"Left", Qt::Key_Left},
                                              {"Right", Qt::Key_Right},
                                              {"Up", Qt::Key_Up},
                                              {"Down", Qt::Key_Down},
                                              {"Home", Qt::Key_Home},
                                              {"End", Qt::Key_End},
                                              {"PgUp", Qt::Key_PageUp},
                                              {"PgDn", Qt::Key_PageDown},
                                              {"BS", Qt::Key_Backspace},
                                              {"Del", Qt::Key_Delete},
                                              {"Return", Qt::Key_Return},
                                              {"Esc", Qt::Key_Escape},
                                              {"Shift", Qt::Key_Shift},
                                              {"a", Qt::Key_A},
                                              {"c", Qt::Key_C},
                                              {"v", Qt::Key_V},
                                              {"A", Qt::Key_A}};
    // Group 1 is an optional "S-" or "C-", group 2 a key name, group 3 any single character that
    // does not start a <Name> token; with DotMatchesEverythingOption a "\n" in a script is also a
    // plain character.
    const QRegularExpression token(QStringLiteral("<([SC]-)?([A-Za-z]+)>|(.)"),
                                   QRegularExpression::DotMatchesEverythingOption);
    auto it = token.globalMatch(script);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // A plain character is sent with its upper-case code as the key, so 'h' goes out as
        // Qt::Key_H with text "h".
        if (!m.captured(3).isEmpty()) {
            const QChar c = m.captured(3).at(0);
            sendKey(item, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            continue;
        }
        const QString prefix = m.captured(1);
        const QString name = m.captured(2);
        // A failure here returns only from keys(), skipping the rest of the script, but QtTest
        // still marks the running test as failed.
        QVERIFY2(named.contains(name), qPrintable(name));
        const Qt::KeyboardModifiers modifiers = prefix == QLatin1String("S-") ? Qt::ShiftModifier
                                                : prefix == QLatin1String("C-")
                                                    ? Qt::ControlModifier
                                                    : Qt::NoModifier;
        // Shift with a letter types the capital, as the keyboard does.
        const QString text =
            name.size() == 1 && modifiers == Qt::ShiftModifier ? name.toUpper() : QString();
        // For example, <S-A> sends Qt::Key_A with Shift and text "A", <C-a> sends Qt::Key_A with
        // Control and no text, and <Left> sends no text.
        sendKey(item, named.value(name), modifiers, text);
    }
}

void TestTextItem::keyTable_data()
{
    // Each row is a key script, the text expected with "|" at the cursor, the selected text
    // expected, and the clipboard expected afterwards.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("clipboard");
    // A null string, not merely an empty one: keyTable reads a null "selected" as "no selection"
    // and a null "clipboard" as an empty clipboard.
    const QString none;
    QTest::newRow("typing") << "hi there"
                            << "hi there|" << none << none;
    QTest::newRow("return splits the line") << "abcd<Left><Left><Return>"
                                            << "ab\n|cd" << none << none;
    QTest::newRow("backspace at column 0 joins the lines") << "ab<Return>cd<Home><BS>"
                                                           << "ab|cd" << none << none;
    QTest::newRow("backspace at the very start changes nothing") << "ab<Home><BS>"
                                                                 << "|ab" << none << none;
    QTest::newRow("delete at a line's end joins the next") << "ab<Return>cd<Up><End><Del>"
                                                           << "ab|cd" << none << none;
    QTest::newRow("delete at the very end changes nothing") << "ab<Del>"
                                                            << "ab|" << none << none;
    QTest::newRow("delete in the middle") << "abc<Left><Left><Del>"
                                          << "a|c" << none << none;
    QTest::newRow("left from column 0 goes to the line above") << "ab<Return>c<Left><Left>"
                                                               << "ab|\nc" << none << none;
    QTest::newRow("right at a line's end goes to the next")
        << "ab<Return>c<PgUp><Right><Right><Right>"
        << "ab\n|c" << none << none;
    QTest::newRow("left and right stop at the ends") << "ab<Home><Left><End><Right>"
                                                     << "ab|" << none << none;
    QTest::newRow("up cuts the column") << "a<Return>long<Up>"
                                        << "a|\nlong" << none << none;
    QTest::newRow("down cuts the column") << "long<Return>a<Up><End><Down>"
                                          << "long\na|" << none << none;
    QTest::newRow("page up") << "ab<Return>cd<PgUp>"
                             << "|ab\ncd" << none << none;
    QTest::newRow("page down") << "ab<Return>cd<PgUp><PgDn>"
                               << "ab\ncd|" << none << none;
    QTest::newRow("control right lands after the next space")
        << "one two three<Home><C-Right><C-Right>"
        << "one two |three" << none << none;
    QTest::newRow("control right without a space goes to the line's end")
        << "one two<Home><C-Right><C-Right>"
        << "one two|" << none << none;
    QTest::newRow("control left lands before the space") << "one two three<C-Left><C-Left>"
                                                         << "one| two three" << none << none;
    QTest::newRow("control left without a space goes to the line above")
        << "ab<Return>cd<C-Left>"
        << "ab|\ncd" << none << none;
    QTest::newRow("shift right selects") << "hello<Home><S-Right><S-Right>"
                                         << "he|llo"
                                         << "he" << none;
    // Traced: the cursor ends on (4,1); two Lefts reach (2,1), and four Shift+Lefts pass through
    // (1,1), (0,1) and (4,0) to (3,0), leaving "d\nef" selected.
    QTest::newRow("shift left selects across lines")
        << "abcd<Return>efgh<Left><Left><S-Left><S-Left><S-Left><S-Left>"
        << "abc|d\nefgh"
        << "d\nef" << none;
    QTest::newRow("that selection deleted")
        << "abcd<Return>efgh<Left><Left><S-Left><S-Left><S-Left><S-Left><BS>"
        << "abc|gh" << none << none;
    QTest::newRow("shift up keeps the column") << "abc<Return>def<S-Up>"
                                               << "abc|\ndef"
                                               << "\ndef" << none;
    QTest::newRow("shift down selects down") << "abc<Return>def<PgUp><S-Down>"
                                             << "abc\n|def"
                                             << "abc\n"
                                             << none;
    QTest::newRow("shift backspace is backspace") << "abc<S-BS>"
                                                  << "ab|" << none << none;
    QTest::newRow("shift types capitals") << "x<S-A>"
                                          << "xA|" << none << none;
    // Control+A selects everything across both lines, so a single backspace leaves an empty item.
    QTest::newRow("control a then backspace empties") << "ab<Return>cd<Left><C-a><BS>"
                                                      << "|" << none << none;
    // The selected "c" is kept and only the selection is dropped; the x goes in at the cursor.
    QTest::newRow("typing clears the selection, the text stays") << "abc<S-Left>x"
                                                                 << "abx|c" << none << none;
    QTest::newRow("control c copies the selection") << "hello<S-Left><S-Left><C-c>"
                                                    << "hel|lo"
                                                    << "lo"
                                                    << "lo";
    // Pasting puts the copied "lo" at the end and leaves nothing selected.
    QTest::newRow("control v pastes at the cursor") << "hello<S-Left><S-Left><C-c><End><C-v>"
                                                    << "hellolo|" << none << "lo";
    QTest::newRow("escape and modifiers type nothing") << "ab<Esc><Shift>"
                                                       << "ab|" << none << none;
}

void TestTextItem::keyTable()
{
    QFETCH(QString, script);
    QFETCH(QString, result);
    QFETCH(QString, selected);
    QFETCH(QString, clipboard);
    // Cleared first so a copy made by an earlier row cannot satisfy this row's clipboard check.
    QGuiApplication::clipboard()->clear();
    TextItem *item = clickText(QPoint(200, 300));
    QVERIFY(item);
    keys(item, script);
    QCOMPARE(withCursor(item), result);
    QCOMPARE(item->getSelectedText(), selected);
    // The selection flag has to agree with the table: a null "selected" means none, any other
    // value means one.
    QCOMPARE(item->hasSelection(), !selected.isNull());
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard.isNull() ? QString() : clipboard);
    // Typing is not recorded: only the new text is in the history.
    QCOMPARE(m_area->undoStack()->count(), 1);
}

void TestTextItem::clickMakesEmptyEditableText()
{
    // A single click at (200, 300) with nothing typed yet.
    TextItem *item = clickText(QPoint(200, 300));
    QVERIFY(item);
    QVERIFY(item->text().isEmpty());
    QVERIFY(!item->isReadOnly());
    // The text box starts at the click's x and its bottom lies 9 below the click's y.
    QCOMPARE(item->geometry().x(), 200.0);
    QCOMPARE(item->geometry().bottom(), 309.0);
    // The item's own rectangle is the text box grown by 5 on every side.
    QCOMPARE(QRectF(item->position(), item->size()), item->geometry().adjusted(-5, -5, 5, 5));
    // Taken from the line width of 2 set in init().
    QCOMPARE(item->pointSize(), 13.5);
    QVERIFY(!item->linkedArrow());
    QCOMPARE(item->keyPositions().size(), 5);
}

void TestTextItem::wrapsAtTheSelectionsRightEdge()
{
    // The selection ends at x = 950.
    TextItem *item = clickText(QPoint(700, 300));
    // The box may only grow upwards, so this bottom edge is held for the whole loop.
    const qreal bottom = item->geometry().bottom();
    int typed = 0;
    // Types one "w" at a time until a third line appears; the 500 limit ends the loop if wrapping
    // never happens.
    while (item->lines().size() < 3 && typed < 500) {
        keys(item, QStringLiteral("w"));
        ++typed;
        // Every line stays inside the selection and the box keeps its bottom edge.
        QVERIFY2(item->x() + item->geometry().width() <= 950,
                 qPrintable(QString::number(item->geometry().right())));
        QCOMPARE(item->geometry().bottom(), bottom);
        QCOMPARE(item->geometry().x(), 700.0);
    }
    QCOMPARE(item->lines().size(), 3);
    // With the line breaks taken out, the text is exactly the "w"s typed, so wrapping neither
    // drops nor adds characters.
    QCOMPARE(item->text().remove(QLatin1Char('\n')), QString(typed, QLatin1Char('w')));
    // The character typed last opened the new line, after the cursor.
    QCOMPARE(item->lines().last(), QStringLiteral("w"));
    // Column 1 on line index 2, just after the single "w" on the new last line.
    QCOMPARE(item->cursorPosition(), QPoint(1, 2));
    // More than two font lines tall, as three lines need.
    QVERIFY(item->geometry().height() > 2 * QFontMetrics(item->font()).height());
}

void TestTextItem::returnGrowsDownwards()
{
    TextItem *item = clickText(QPoint(200, 300));
    keys(item, QStringLiteral("one"));
    const qreal top = item->geometry().top();
    const qreal height = item->geometry().height();
    keys(item, QStringLiteral("<Return>two"));
    // With Return the top edge stays put and the box grows downwards, unlike wrapping, which keeps
    // the bottom edge.
    QCOMPARE(item->geometry().top(), top);
    QVERIFY(item->geometry().height() > height);
}

void TestTextItem::widthSetsTheFont()
{
    TextItem *item = clickText(QPoint(200, 300));
    keys(item, QStringLiteral("size"));
    const qreal width = item->geometry().width();
    const qreal bottom = item->geometry().bottom();
    // Changing the area's current line width also applies to the item being edited.
    m_area->setCurrentLineWidth(10);
    QCOMPARE(item->lineWidth(), 10);
    // Line width 10 gives 19.0 points, against 13.5 for width 2; the box widens while its bottom
    // edge stays fixed.
    QCOMPARE(item->pointSize(), 19.0);
    QVERIFY(item->geometry().width() > width);
    QCOMPARE(item->geometry().bottom(), bottom);
}

void TestTextItem::textChangeUndone()
{
    TextItem *item = clickText(QPoint(200, 300));
    keys(item, QStringLiteral("abc"));
    const QRectF before = item->geometry();
    const QRectF after(150, 250, 120, 40);
    // A local stack stands apart from the area's own history.
    QUndoStack stack;
    // push() runs the command's redo, applying 20.2 points and the after rectangle; in this call
    // the new size and rectangle come before the old ones.
    stack.push(new TextChange(item, 20.2, after, 13.5, before));
    QCOMPARE(item->pointSize(), 20.2);
    QCOMPARE(item->geometry(), after);
    QCOMPARE(QRectF(item->position(), item->size()), after.adjusted(-5, -5, 5, 5));
    // Undo restores the old point size and rectangle.
    stack.undo();
    QCOMPARE(item->pointSize(), 13.5);
    QCOMPARE(item->geometry(), before);
}

void TestTextItem::readOnlyKeysMoveAndDelete()
{
    TextItem *item = clickText(QPoint(200, 300));
    keys(item, QStringLiteral("abc"));
    // Losing focus ends the editing.
    item->setFocus(false);
    // Once read-only, keys act on the item as a whole instead of its text.
    QVERIFY(item->isReadOnly());
    const QRectF before = item->geometry();
    // Right moves the whole item 1 pixel to the right and the "x" is not typed.
    keys(item, QStringLiteral("<Right>x"));
    QCOMPARE(item->text(), QStringLiteral("abc"));
    QCOMPARE(item->geometry().topLeft(), before.topLeft() + QPointF(1, 0));
    keys(item, QStringLiteral("<Del>"));
    // Delete hides the item instead of removing text.
    QVERIFY(!item->isVisible());
    // Undo goes last-in first-out: the first undo brings the item back, the second undoes the
    // 1-pixel move.
    m_area->undoStack()->undo();
    QVERIFY(item->isVisible());
    m_area->undoStack()->undo();
    QCOMPARE(item->geometry().topLeft(), before.topLeft());
}

void TestTextItem::flatPictureHasNoCaretOrHighlight()
{
    // A white background and black colour, so anything not black, white or grey in the render
    // would come from a caret or highlight colour.
    QImage background(1200, 800, QImage::Format_RGB32);
    background.fill(Qt::white);
    m_area->setBackground(background);
    m_area->setCurrentColor(Qt::black);
    TextItem *item = clickText(QPoint(200, 300));
    keys(item, QStringLiteral("hello<S-Left><S-Left>"));
    QVERIFY(item->hasSelection());
    // Whatever the caret's phase, the picture holds only black text on white.
    for (int phase = 0; phase < 2; ++phase) {
        // Each call moves the caret's flashing phase, so the two passes cover both phases.
        item->updateFlashing();
        const QImage image = m_area->renderRect(
            item->geometry().toAlignedRect().adjusted(-5, -5, 5, 5), 50000, true, false);
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c(image.pixel(x, y));
                // Red and blue stay within 8 of each other only for greys, black and white; any
                // tinted caret or highlight pixel fails here and is named in the message.
                QVERIFY2(qAbs(c.red() - c.blue()) < 8, qPrintable(c.name()));
                dark += c.lightness() < 100;
            }
        // More than 20 dark pixels show that the text itself was drawn.
        QVERIFY(dark > 20);
    }
}

// Creates the GUI application object that the clipboard and fonts used above need, then runs the
// slots.
QTEST_MAIN(TestTextItem)
#include "tst_textitem.moc"
