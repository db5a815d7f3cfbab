/*
 * Builds a real SurfaceWidget for each test over a plain or checkered background the size of the
 * screen, gives it a fixed selection, and drives its ZPainterArea with synthetic mouse and key
 * events. The checks read item geometry, the undo stack, pixels grabbed from the window or
 * rendered for output, and the requests the CaptureReceiver records. initTestCase and init install
 * modifier sources that both read m_modifiers, so drag and the tests can change which keys count
 * as held between single mouse steps. init resets the width and colour settings and deselects any
 * remembered tool, and cleanup closes the surface and flushes deferred deletes, so each test
 * starts from an empty scene.
 */
#include "capture/surfaceselector.h"
#include "capture/surfacewidget.h"
#include "common/zeltoresources.h"
#include "editor/colorpalette.h"
#include "editor/cursorshapearea.h"
#include "editor/items/arrowitem.h"
#include "editor/items/bluritem.h"
#include "editor/items/counteritem.h"
#include "editor/items/ellipseitem.h"
#include "editor/items/lineitem.h"
#include "editor/items/penitem.h"
#include "editor/items/rectitem.h"
#include "editor/items/strokegeometry.h"
#include "editor/items/textitem.h"
#include "editor/modules/countermodule.h"
#include "editor/zpainterarea.h"
#include "settings/setting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

#include "support/capturereceiver.h"

namespace {

// The rubber rect set in init: images rendered of the selection are 900x600, and scene points are
// turned into their pixels by subtracting (50, 50).
const QRectF kSelection(50, 50, 900, 600);
// A single solid colour, so any pixel nothing is drawn on must equal it exactly.
const QColor kBackground(40, 90, 140);

QImage plainBackground()
{
    // The size of the primary screen, so the background covers the whole capture window.
    QImage image(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
    image.fill(kBackground);
    return image;
}

} // namespace

// Real items in the capture window's scene, driven by mouse and key events through the window.
class TestPainterArea : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once; init and cleanup run around every test slot, including every row of
    // a data-driven slot.
    void initTestCase();
    void init();
    void cleanup();

    void paletteLookup_data();
    void paletteLookup();
    void toolTableAndToggling();
    void rectGesture_data();
    void rectGesture();
    void spaceMovesHalfDrawnShape();
    void rectangleShownWhileDraggedOut();
    void noToolDrawsNothing();
    void pressOnItemWithDrawingToolStartsNewShape();
    void counterNumbering();
    void counterBulletMoveUndone();
    void counterBulletCorner_data();
    void counterBulletCorner();
    void drawUndoRedo();
    void branchDiscardsHiddenItems();
    void nudgesAreSeparateSteps_data();
    void nudgesAreSeparateSteps();
    void colorChangeUndone();
    void widthChangeUndone();
    void deleteAndUndo();
    void checkingRaisesZ();
    void handles_data();
    void handles();
    void handleHitBoxBorders_data();
    void handleHitBoxBorders();
    void moveWithBodyAndUndo();
    void toolKeysPickTools();
    void spaceFlipsToolAndEscapeUnchecks();
    void renderWithoutHandles();
    void renderLeavesOutFromMaxZ();
    void lightCounterHasDarkNumber();
    void toolChangeLetsItemGo();
    void widthWithoutTool();
    void undoWithNothingRereadsItem();
    void annotatedCaptureSaved();
    void cursorShapeArea();
    void rescaleOnResize_data();
    void rescaleOnResize();
    void lineGesture_data();
    void lineGesture();
    void spaceTranslatesHalfDrawnLine();
    void lineHandleDragUndoneInOneStep_data();
    void lineHandleDragUndoneInOneStep();
    void penMirroredThroughLeftHandle();
    void textCornerScalesFont();
    void textArrowFollowsAndHides();
    void textCopyAndSpace();
    void escapeEndsTypingFirst();
    void blurHidesWhatIsUnderIt();
    void blurOnScreenSettlesOnTheExactBlur();
    void blackoutDarkensAllButItsHoles();
    void strokesAndTextSaved();
    void outputStacksLikeTheScreen();
    void emptyTextLeavesNothing();
    void clickOutsideEndsTyping();

private:
    // during applies from just after the press to the middle move, atRelease to the last move and
    // the release; both go back to none afterwards.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers during = Qt::NoModifier,
              Qt::KeyboardModifiers atRelease = Qt::NoModifier);
    void click(QPoint at);
    // Returns the area's current item after the drag, or null when there is none or it is not a
    // RectItem.
    RectItem *drawRect(const QString &tool, QPoint from, QPoint to);
    // Sharp black and white squares, 4 pixels each, as the capture.
    QImage useCheckerBackground();
    // The result is in scene coordinates, which the tests pass straight to the mouse functions of
    // the surface window.
    QPoint toWindow(const QQuickItem *item, QPointF local) const;
    // Press, move in steps along the straight way, release.
    void stroke(QPoint from, QPoint to, int steps);
    // Returns null when the click made no text item or the item never got focus, so callers check
    // with QVERIFY.
    TextItem *typeText(QPoint at, const QString &text);

    // Keeps the requests sent to it, such as "save" and "copy", and the last rendered image; init
    // clears the requests because one receiver serves every test.
    CaptureReceiver m_receiver;
    // A shared instance whose values carry over between tests, so init rewrites the ones the
    // expectations rely on.
    Setting *m_settings = nullptr;
    // Becomes null if the surface is destroyed, which is why cleanup checks it before closing.
    QPointer<SurfaceWidget> m_surface;
    ZPainterArea *m_area = nullptr;
    // Read by the modifier sources instead of the real keyboard, so a test sets the held keys
    // independently of the modifiers carried in the events.
    Qt::KeyboardModifiers m_modifiers;
};

void TestPainterArea::initTestCase()
{
    // Loads the resources before any surface is built, since the palette strip and other images
    // come from them.
    initZeltoResources();
    m_settings = Setting::instance();
    // Set once on ZPainterArea itself rather than on an instance, so the area built inside
    // rescaleOnResize reads the same held keys.
    ZPainterArea::setModifierSource([this] { return m_modifiers; });
}

void TestPainterArea::init()
{
    m_modifiers = Qt::NoModifier;
    // Width 2 and colour position 7 are what the expectations assume: a box 6 larger on each side
    // (half of 2 plus 5) and the colour #ba0500.
    m_settings->setValue(QStringLiteral("widthColorLine"), 2);
    m_settings->setValue(QStringLiteral("widthTextLine"), 2);
    m_settings->setValue(QStringLiteral("colorColorLine"), 7);
    m_receiver.requests.clear();
    // A fresh surface each time, so items, the undo stack and the selection start empty.
    m_surface = new SurfaceWidget(&m_receiver);
    m_receiver.attach(m_surface);
    // Some tests swap this for a fixed Ctrl or Ctrl+Shift source to reach the surface's key
    // handling; the next init's new surface goes back to m_modifiers.
    m_surface->setModifierSource([this] { return m_modifiers; });
    m_surface->setBackgroundImage(plainBackground());
    m_surface->show();
    // Mouse events and window grabs need the window shown on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_surface));
    m_surface->selector()->setRubberRect(kSelection);
    m_area = m_surface->paintArea();
    QVERIFY(m_area);
    // The toolbar starts on the last tool used; each test picks its own from none.
    if (!m_area->currentModuleName().isEmpty())
        m_area->setCurrentModule(m_area->currentModuleName());
    // Proves the toggle above left no tool picked and that the stored settings were taken up.
    QCOMPARE(m_area->currentModuleName(), QString());
    QCOMPARE(m_area->currentColorX(), 7);
    QCOMPARE(m_area->currentColor().name(), QStringLiteral("#ba0500"));
}

void TestPainterArea::cleanup()
{
    // Cleared first so nothing uses the area after the surface is closed.
    m_area = nullptr;
    if (m_surface)
        m_surface->close();
    // Runs pending deleteLater calls now, so what the test scheduled for deletion is gone before
    // the next init builds a new surface.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestPainterArea::drag(QPoint from, QPoint to, Qt::KeyboardModifiers during,
                           Qt::KeyboardModifiers atRelease)
{
    // Moving before the press keeps the hover state at the press point, as a real pointer would.
    QTest::mouseMove(m_surface, from);
    // The events carry no modifiers; held keys come only from m_modifiers through the modifier
    // source.
    QTest::mousePress(m_surface, Qt::LeftButton, Qt::NoModifier, from);
    m_modifiers = during;
    // Integer midpoint: from (100, 100) to (199, 149) passes through (149, 124).
    QTest::mouseMove(m_surface, (from + to) / 2);
    // The keys change before the last step of the pointer.
    m_modifiers = atRelease;
    QTest::mouseMove(m_surface, to);
    QTest::mouseRelease(m_surface, Qt::LeftButton, Qt::NoModifier, to);
    // Cleared so keys held in one drag never leak into the next event.
    m_modifiers = Qt::NoModifier;
}

void TestPainterArea::click(QPoint at)
{
    QTest::mouseMove(m_surface, at);
    QTest::mousePress(m_surface, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(m_surface, Qt::LeftButton, Qt::NoModifier, at);
    // Keeps the next click at the same place from counting as a double click.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
}

QImage TestPainterArea::useCheckerBackground()
{
    QImage checker(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
    for (int y = 0; y < checker.height(); ++y)
        for (int x = 0; x < checker.width(); ++x)
            checker.setPixel(x, y, ((x / 4 + y / 4) % 2) ? 0xffffffff : 0xff000000);
    // The surface shows the background while the area renders from its own copy; both must change
    // or the screen and the output would disagree.
    m_surface->setBackgroundImage(checker);
    m_area->setBackground(checker);
    return checker;
}

RectItem *TestPainterArea::drawRect(const QString &tool, QPoint from, QPoint to)
{
    // Picking the tool that is already current turns it off, as toolTableAndToggling shows, so the
    // helper picks only on a change.
    if (m_area->currentModuleName() != tool)
        m_area->setCurrentModule(tool);
    drag(from, to);
    return qobject_cast<RectItem *>(m_area->currentItem());
}

QPoint TestPainterArea::toWindow(const QQuickItem *item, QPointF local) const
{
    return item->mapToScene(local).toPoint();
}

void TestPainterArea::paletteLookup_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("colour");
    // Positions from -2 to 1 all give white, so values below the sweep clamp to white.
    for (int x = -2; x <= 1; ++x)
        QTest::addRow("white at %d", x) << x << "#ffffff";
    QTest::newRow("sweep start") << 2 << "#b80000";
    QTest::newRow("stored default") << 7 << "#ba0500";
    QTest::newRow("yellow") << 55 << "#b9ba00";
    QTest::newRow("green") << 108 << "#01ba00";
    QTest::newRow("cyan") << 162 << "#00bab9";
    QTest::newRow("blue") << 216 << "#0001ba";
    QTest::newRow("magenta") << 270 << "#b900ba";
    QTest::newRow("sweep end") << 322 << "#b80001";
    // Positions 325 and 326 both give black.
    QTest::newRow("black 325") << 325 << "#000000";
    QTest::newRow("black 326") << 326 << "#000000";
}

void TestPainterArea::paletteLookup()
{
    QFETCH(int, x);
    QFETCH(QString, colour);
    QCOMPARE(ColorPalette::colorAt(x).name(), colour);
    // Each row also checks the palette strip in the resources is 340x11.
    const QImage strip(QStringLiteral(":/component/image/component/color_line_big.png"));
    QCOMPARE(strip.size(), QSize(340, 11));
}

void TestPainterArea::toolTableAndToggling()
{
    QStringList names;
    // modules() lists the area's own order, which differs from the left-to-right order of the
    // toolbar strip.
    for (GraphModule *module : m_area->modules())
        names << module->name();
    QCOMPARE(names, QStringList({"Move", "Pen", "Rect", "Ellipse", "Line", "Arrow", "Text", "Blur",
                                 "Counter", "Marker", "Blackout", "Ponoram"}));
    QSignalSpy changed(m_area, &ZPainterArea::currentModuleChanged);
    m_area->setCurrentModule(QStringLiteral("Rect"));
    QCOMPARE(m_area->currentModuleName(), QStringLiteral("Rect"));
    // Picking the current tool again deselects it and leaves the name empty.
    m_area->setCurrentModule(QStringLiteral("Rect"));
    QCOMPARE(m_area->currentModuleName(), QString());
    // One signal per change, the second carrying the empty name.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().toString(), QString());
    // Deselecting does not overwrite the remembered tool, which stays Rect.
    QCOMPARE(m_settings->getValue(QStringLiteral("lastGraphTools")).toString(),
             QStringLiteral("Rect"));
    m_area->setCurrentModule(QStringLiteral("Ellipse"));
    // selectLastModule switches between Move and the tool before it: from Ellipse it goes to Move,
    // then back to Ellipse.
    m_area->selectLastModule();
    QCOMPARE(m_area->currentModuleName(), QStringLiteral("Move"));
    m_area->selectLastModule();
    QCOMPARE(m_area->currentModuleName(), QStringLiteral("Ellipse"));
}

void TestPainterArea::rectGesture_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("during");
    QTest::addColumn<int>("atRelease");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<int>("steps");

    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    // The end pixel counts, so (100, 100) to (199, 149) gives 199 - 100 + 1 = 100 by 149 - 100 + 1
    // = 50.
    QTest::newRow("rect down-right") << "Rect" << QPoint(100, 100) << QPoint(199, 149) << none
                                     << none << QRectF(100, 100, 100, 50) << false << 1;
    // Drawn backwards, the same two points give (101, 101) with size 98x48, two pixels smaller
    // each way than drawn forwards.
    QTest::newRow("rect up-left is normalised")
        << "Rect" << QPoint(199, 149) << QPoint(100, 100) << none << none
        << QRectF(101, 101, 98, 48) << false << 1;
    // From (100, 100) to (199, 129) the sides are 100 and 30, so the square is 30x30 from the
    // start corner.
    QTest::newRow("shift gives a square of the shorter side")
        << "Rect" << QPoint(100, 100) << QPoint(199, 129) << shift << shift
        << QRectF(100, 100, 30, 30) << false << 1;
    // From (200, 200) to (150, 180) the shorter side gives a 19x19 square ending at the start,
    // with its top-left at 200 - 19 = 181.
    QTest::newRow("shift square drawn up-left")
        << "Rect" << QPoint(200, 200) << QPoint(150, 180) << shift << shift
        << QRectF(181, 181, 19, 19) << false << 1;
    // Fill follows Control at the last move: held to the end fills, let go before the last move
    // gives an outline.
    QTest::newRow("control held to the end fills")
        << "Rect" << QPoint(100, 100) << QPoint(199, 149) << ctrl << ctrl
        << QRectF(100, 100, 100, 50) << true << 1;
    QTest::newRow("control let go before release: outline")
        << "Rect" << QPoint(100, 100) << QPoint(199, 149) << ctrl << none
        << QRectF(100, 100, 100, 50) << false << 1;
    QTest::newRow("control with shift: filled square")
        << "Rect" << QPoint(100, 100) << QPoint(199, 129) << (ctrl | shift) << (ctrl | shift)
        << QRectF(100, 100, 30, 30) << true << 1;
    QTest::newRow("ellipse") << "Ellipse" << QPoint(300, 200) << QPoint(379, 239) << none << none
                             << QRectF(300, 200, 80, 40) << false << 1;
    QTest::newRow("ellipse shift circle")
        << "Ellipse" << QPoint(300, 200) << QPoint(379, 239) << shift << shift
        << QRectF(300, 200, 40, 40) << false << 1;
    // A click without movement adds no undo step and stores no item, so steps is 0.
    QTest::newRow("click records nothing")
        << "Rect" << QPoint(120, 120) << QPoint(120, 120) << none << none << QRectF() << false << 0;
}

void TestPainterArea::rectGesture()
{
    QFETCH(QString, tool);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, during);
    QFETCH(int, atRelease);
    QFETCH(QRectF, rect);
    QFETCH(bool, filled);
    QFETCH(int, steps);

    m_area->setCurrentModule(tool);
    drag(from, to, Qt::KeyboardModifiers(during), Qt::KeyboardModifiers(atRelease));
    // steps is the number of undo commands the gesture must leave: one for a shape, none for a
    // bare click.
    QCOMPARE(m_area->undoStack()->count(), steps);
    if (steps == 0) {
        QVERIFY(m_area->moduleFromName(tool)->storedItems().isEmpty());
        return;
    }
    auto *item = qobject_cast<RectItem *>(m_area->currentItem());
    QVERIFY(item);
    QCOMPARE(item->name(), tool);
    // An ellipse item is a RectItem too, which is why the cast above works for both tools.
    QCOMPARE(bool(qobject_cast<EllipseItem *>(item)), tool == QLatin1String("Ellipse"));
    QCOMPARE(item->rect(), rect);
    QCOMPARE(item->fill(), filled);
    QCOMPARE(item->color(), ColorPalette::colorAt(7));
    // The box keeps half the width plus 5 around the shape.
    QCOMPARE(item->geometry(), rect.adjusted(-6, -6, 6, 6));
    QCOMPARE(QRectF(item->position(), item->size()), rect.adjusted(-6, -6, 6, 6));

    // A fixed Control source so the surface's key handling sees Ctrl+Z as held, not only the
    // event's flags.
    m_surface->setModifierSource([] { return Qt::ControlModifier; });
    QTest::keyPress(m_surface, Qt::Key_Z, Qt::ControlModifier);
    // Undo hides the item rather than deleting it, so the pointer stays usable.
    QVERIFY(!item->isVisible());
    QCOMPARE(m_area->undoStack()->index(), 0);
}

void TestPainterArea::spaceMovesHalfDrawnShape()
{
    m_area->setCurrentModule(QStringLiteral("Rect"));
    QTest::mouseMove(m_surface, QPoint(100, 100));
    QTest::mousePress(m_surface, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(m_surface, QPoint(149, 129));
    // The half-drawn shape is already the area's newest child while the button is down.
    auto *item = qobject_cast<RectItem *>(m_area->childItems().last());
    QVERIFY(item);
    QCOMPARE(item->rect(), QRectF(100, 100, 50, 30));
    // With Space held, moving the pointer by (20, 10) moves the whole shape: (100, 100) becomes
    // (120, 110) and the size stays 50x30.
    QTest::keyPress(m_surface, Qt::Key_Space);
    QTest::mouseMove(m_surface, QPoint(169, 139));
    QCOMPARE(item->rect(), QRectF(120, 110, 50, 30));
    QTest::keyRelease(m_surface, Qt::Key_Space);
    // After Space is released the shape grows again from its moved corner: (199, 159) gives 199 -
    // 120 + 1 = 80 by 159 - 110 + 1 = 50.
    QTest::mouseMove(m_surface, QPoint(199, 159));
    QTest::mouseRelease(m_surface, Qt::LeftButton, Qt::NoModifier, QPoint(199, 159));
    QCOMPARE(item->rect(), QRectF(120, 110, 80, 50));
}

void TestPainterArea::rectangleShownWhileDraggedOut()
{
    // What the user sees during the drag and after it: the outline follows the pointer without
    // trails, and the painted shape that replaces it on release is at the same place.
    m_area->setCurrentModule(QStringLiteral("Rect"));
    const QColor red = ColorPalette::colorAt(7);
    // Grabs the whole window on each call, so every pixel read sees the latest repaint.
    const auto pixel = [this](QPoint at) { return m_surface->grabWindow().pixelColor(at); };
    // A tolerance of 40 per channel lets smoothed outline pixels count as the red of position 7.
    const auto outlineAt = [&](QPoint at) {
        const QColor c = pixel(at);
        return qAbs(c.red() - red.red()) < 40 && qAbs(c.green() - red.green()) < 40 &&
               qAbs(c.blue() - red.blue()) < 40;
    };
    QTest::mouseMove(m_surface, QPoint(200, 200));
    QTest::mousePress(m_surface, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    QTest::mouseMove(m_surface, QPoint(300, 260));
    QTest::mouseMove(m_surface, QPoint(399, 299));
    auto *item = qobject_cast<RectItem *>(m_area->childItems().last());
    QVERIFY(item);
    // The item is in preview mode while the button is down and leaves it on release.
    QVERIFY(item->isPreviewing());
    // Edges of the shape (200,200)-(400,300), its inside, and where the pointer passed.
    QTRY_VERIFY(outlineAt(QPoint(300, 200)));
    QVERIFY(outlineAt(QPoint(300, 300)));
    QVERIFY(outlineAt(QPoint(200, 250)));
    QVERIFY(outlineAt(QPoint(400, 250)));
    QCOMPARE(pixel(QPoint(300, 250)), kBackground);
    // (250, 260) is where the pointer passed at (300, 260), on the way and inside the shape, and
    // must not keep a trail.
    QCOMPARE(pixel(QPoint(250, 260)), kBackground);

    // Shrinking leaves nothing behind.
    QTest::mouseMove(m_surface, QPoint(349, 279));
    QTRY_VERIFY(outlineAt(QPoint(350, 240)));
    QCOMPARE(pixel(QPoint(400, 250)), kBackground);
    QCOMPARE(pixel(QPoint(300, 300)), kBackground);

    // Control fills it from the move it is held on, and letting go empties it again.
    m_modifiers = Qt::ControlModifier;
    // Inside the shape, (300, 240) turns red while Control is held and goes back to the background
    // when it is released.
    QTest::mouseMove(m_surface, QPoint(350, 280));
    QTRY_VERIFY(outlineAt(QPoint(300, 240)));
    m_modifiers = Qt::NoModifier;
    QTest::mouseMove(m_surface, QPoint(349, 279));
    QTRY_COMPARE(pixel(QPoint(300, 240)), kBackground);

    QTest::mouseRelease(m_surface, Qt::LeftButton, Qt::NoModifier, QPoint(349, 279));
    QVERIFY(!item->isPreviewing());
    QCOMPARE(item->rect(), QRectF(200, 200, 150, 80));
    // The 150x80 shape plus 6 on each side gives the box (194, 194, 162, 92).
    QCOMPARE(QRectF(item->position(), item->size()), QRectF(194, 194, 162, 92));
    QTRY_VERIFY(outlineAt(QPoint(350, 240)));
    QVERIFY(outlineAt(QPoint(300, 200)));
    QVERIFY(outlineAt(QPoint(300, 280)));
    QCOMPARE(pixel(QPoint(300, 240)), kBackground);
    // The saved picture has it too.
    const QImage saved = m_area->renderRect(QRect(150, 150, 300, 200), 1e9, true, true);
    // Image (150, 50) is scene (300, 200) on the top edge, and (150, 90) is scene (300, 240)
    // inside the outline.
    QCOMPARE(saved.pixelColor(150, 50), red);
    QCOMPARE(saved.pixelColor(150, 90), kBackground);
}

void TestPainterArea::noToolDrawsNothing()
{
    // With no tool picked after init, a drag adds no child and no undo step.
    const int children = m_area->childItems().size();
    drag(QPoint(300, 300), QPoint(400, 400));
    QCOMPARE(m_area->childItems().size(), children);
    QCOMPARE(m_area->undoStack()->count(), 0);
}

void TestPainterArea::pressOnItemWithDrawingToolStartsNewShape()
{
    RectItem *first = drawRect(QStringLiteral("Rect"), QPoint(100, 100), QPoint(299, 299));
    QVERIFY(first);
    // This press lands inside the first shape but starts a second shape and leaves the first at
    // 200x200.
    RectItem *second = drawRect(QStringLiteral("Rect"), QPoint(150, 150), QPoint(199, 199));
    QVERIFY(second);
    QVERIFY(second != first);
    QCOMPARE(first->rect(), QRectF(100, 100, 200, 200));
    QCOMPARE(second->rect(), QRectF(150, 150, 50, 50));
}

void TestPainterArea::counterNumbering()
{
    m_area->setCurrentModule(QStringLiteral("Counter"));
    QList<CounterItem *> counters;
    for (int i = 0; i < 3; ++i) {
        // Counters 60 apart; click waits out the double-click time between them.
        click(QPoint(200 + 60 * i, 300));
        counters << qobject_cast<CounterItem *>(m_area->currentItem());
        QVERIFY(counters.last());
        QCOMPARE(counters.last()->number(), i + 1);
        // A plain click makes a counter with only its bullet; a drag makes one with a box as well,
        // as counterBulletCorner shows.
        QVERIFY(counters.last()->isBulletOnly());
        // The bullet sits on the pointer.
        const QPointF centre = counters.last()->mapToScene(counters.last()->bulletCentre());
        // Allows 2 pixels of rounding between the bullet centre and the click.
        QVERIFY2(qAbs(centre.x() - (200 + 60 * i)) <= 2 && qAbs(centre.y() - 300) <= 2,
                 qPrintable(QStringLiteral("%1 %2").arg(centre.x()).arg(centre.y())));
    }
    m_area->checkUndo();
    QVERIFY(!counters.last()->isVisible());
    // After undoing the third counter the next one is numbered 3 again, so the numbering follows
    // what the undo left, not how many counters were ever made.
    click(QPoint(200, 400));
    auto *again = qobject_cast<CounterItem *>(m_area->currentItem());
    QVERIFY(again && again != counters.last());
    QCOMPARE(again->number(), 3);
}

void TestPainterArea::counterBulletMoveUndone()
{
    m_area->setCurrentModule(QStringLiteral("Counter"));
    click(QPoint(300, 300));
    auto *counter = qobject_cast<CounterItem *>(m_area->currentItem());
    QVERIFY(counter);
    const QPointF start = counter->position();
    const QRectF rect = counter->rect();
    m_area->setCurrentModule(QStringLiteral("Move"));
    // The press is on the bullet itself, and Move shifts position and rect together by (40, 30).
    drag(QPoint(300, 300), QPoint(340, 330));
    QCOMPARE(counter->position(), start + QPointF(40, 30));
    QCOMPARE(counter->rect(), rect.translated(40, 30));
    QVERIFY(counter->isBulletOnly());
    // One undo brings back both the position and the rect.
    m_area->checkUndo();
    QCOMPARE(counter->position(), start);
    QCOMPARE(counter->rect(), rect);
    QVERIFY(counter->isVisible());
}

void TestPainterArea::counterBulletCorner_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("below");
    // The drag's direction decides the corner: ending up and to the left puts the bullet outside
    // the top-left corner.
    QTest::newRow("up-left") << QPoint(300, 300) << QPoint(200, 250) << false << false;
    QTest::newRow("up-right") << QPoint(200, 300) << QPoint(300, 250) << true << false;
    QTest::newRow("down-right") << QPoint(200, 250) << QPoint(300, 300) << true << true;
    QTest::newRow("down-left") << QPoint(300, 250) << QPoint(200, 300) << false << true;
}

void TestPainterArea::counterBulletCorner()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, right);
    QFETCH(bool, below);
    m_area->setCurrentModule(QStringLiteral("Counter"));
    drag(from, to);
    auto *counter = qobject_cast<CounterItem *>(m_area->currentItem());
    QVERIFY(counter);
    // A drag gives a counter with a box, so the bullet sits at a corner.
    QVERIFY(!counter->isBulletOnly());
    QCOMPARE(counter->bulletRight(), right);
    QCOMPARE(counter->bulletBelow(), below);
    const QRectF rect = counter->rect();
    const QPointF centre = counter->mapToScene(counter->bulletCentre());
    // The bullet lies just outside the corner the drag ended on.
    QVERIFY(right ? centre.x() > rect.right() : centre.x() < rect.left());
    QVERIFY(below ? centre.y() > rect.bottom() : centre.y() < rect.top());
    // The bullet centre lies within 12 pixels of that corner on each axis.
    QVERIFY(qAbs(centre.x() - (right ? rect.right() : rect.left())) < 12);
    QVERIFY(qAbs(centre.y() - (below ? rect.bottom() : rect.top())) < 12);
}

void TestPainterArea::drawUndoRedo()
{
    RectItem *item = drawRect(QStringLiteral("Rect"), QPoint(100, 100), QPoint(199, 199));
    QVERIFY(item);
    // Set up after drawing so only the undo and the redo emissions are counted.
    QSignalSpy canUndo(m_area, &ZPainterArea::canUndoChange);
    m_area->checkUndo();
    QVERIFY(!item->isVisible());
    QVERIFY(!m_area->canUndo());
    QVERIFY(m_area->canRedo());
    // A different tool is picked before redoing, and the redone item still becomes current.
    m_area->setCurrentModule(QStringLiteral("Ellipse"));
    m_area->checkRedo();
    QVERIFY(item->isVisible());
    QCOMPARE(m_area->currentItem(), item);
    // Two emissions: undo sets canUndo to false and redo sets it back.
    QCOMPARE(canUndo.count(), 2);
}

void TestPainterArea::branchDiscardsHiddenItems()
{
    RectItem *a = drawRect(QStringLiteral("Rect"), QPoint(100, 100), QPoint(199, 199));
    RectItem *b = drawRect(QStringLiteral("Rect"), QPoint(300, 100), QPoint(399, 199));
    QVERIFY(a && b);
    m_area->checkUndo();
    QVERIFY(!b->isVisible());
    // Drawing after an undo drops the redo branch, so the hidden b can never come back.
    RectItem *c = drawRect(QStringLiteral("Rect"), QPoint(500, 100), QPoint(599, 199));
    QVERIFY(c);
    QVERIFY(!m_area->canRedo());
    m_area->checkRedo();
    QVERIFY(!b->isVisible());
    QVERIFY(a->isVisible() && c->isVisible());
    // The two undos remove c and then a; b was already hidden.
    m_area->checkUndo();
    m_area->checkUndo();
    QVERIFY(!a->isVisible() && !b->isVisible() && !c->isVisible());
}

void TestPainterArea::nudgesAreSeparateSteps_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPointF>("step");
    QTest::newRow("right") << int(Qt::Key_Right) << int(Qt::NoModifier) << QPointF(1, 0);
    // Shift makes each step 10 pixels instead of 1.
    QTest::newRow("shift right") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QPointF(10, 0);
    QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << QPointF(0, -1);
    QTest::newRow("shift left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << QPointF(-10, 0);
    QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << QPointF(0, 1);
}

void TestPainterArea::nudgesAreSeparateSteps()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QPointF, step);
    RectItem *item = drawRect(QStringLiteral("Rect"), QPoint(200, 200), QPoint(299, 299));
    QVERIFY(item);
    // Switching to Move checks the item just drawn.
    m_area->setCurrentModule(QStringLiteral("Move"));
    QVERIFY(item->isCheck());
    // Polled, since key events reach the item only once it has active focus.
    QTRY_VERIFY(item->hasActiveFocus());
    const QPointF start = item->position();
    const QRectF rect = item->rect();
    // The modifier source reports the same keys as the events.
    m_modifiers = Qt::KeyboardModifiers(modifiers);
    for (int i = 1; i <= 5; ++i) {
        QTest::keyClick(m_surface, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(item->position(), start + step * i);
    }
    m_modifiers = Qt::NoModifier;
    QCOMPARE(item->rect(), rect.translated(step * 5));
    // Six commands: the drawing and one for each of the five nudges.
    QCOMPARE(m_area->undoStack()->count(), 6);
    // Each undo takes back exactly one nudge, walking back from 4 steps to 0.
    for (int i = 4; i >= 0; --i) {
        m_area->checkUndo();
        QCOMPARE(item->position(), start + step * i);
    }
    QCOMPARE(item->rect(), rect);
    QVERIFY(item->isVisible());
}

void TestPainterArea::colorChangeUndone()
{
    RectItem *item = drawRect(QStringLiteral("Rect"), QPoint(100, 100), QPoint(199, 199));
    QVERIFY(item);
    QCOMPARE(item->colorX(), 7);
    // What the toolbar does at the end of a colour pick.
    m_area->setCurrentColor(ColorPalette::colorAt(216));
    m_area->setCurrentColorX(216);
    // The first argument is the new position 216 and the second the old 7; undo goes back to 7 and
    // also sets the area's current colour back.
    m_area->pushColorChange(216, 7);
    QCOMPARE(item->color().name(), QStringLiteral("#0001ba"));
    QCOMPARE(item->colorX(), 216);
    m_area->checkUndo();
    QCOMPARE(item->color().name(), QStringLiteral("#ba0500"));
    QCOMPARE(item->colorX(), 7);
    QVERIFY(item->isVisible());
    QCOMPARE(m_area->currentColorX(), 7);
    m_area->checkRedo();
    QCOMPARE(item->colorX(), 216);
}

void TestPainterArea::widthChangeUndone()
{
    RectItem *item = drawRect(QStringLiteral("Rect"), QPoint(100, 100), QPoint(199, 199));
    QVERIFY(item);
    // A width of 8 gives a box 8 / 2 + 5 = 9 larger on each side, and undo goes back to 6.
    m_area->setCurrentLineWidth(8);
    m_area->pushLineWidthChange(8, 2);
    QCOMPARE(item->lineWidth(), 8);
    QCOMPARE(item->geometry(), QRectF(100, 100, 100, 100).adjusted(-9, -9, 9, 9));
    // The width the user sets is stored in the settings as well.
    QCOMPARE(m_settings->getValue(QStringLiteral("widthColorLine")).toInt(), 8);
    m_area->checkUndo();
    QCOMPARE(item->lineWidth(), 2);
    QCOMPARE(item->geometry(), QRectF(100, 100, 100, 100).adjusted(-6, -6, 6, 6));
    QCOMPARE(m_area->currentLineWidth(), 2);
}

void TestPainterArea::deleteAndUndo()
{
    RectItem *item = drawRect(QStringLiteral("Rect"), QPoint(100, 100), QPoint(199, 199));
    QVERIFY(item);
    m_area->setCurrentModule(QStringLiteral("Move"));
    QTRY_VERIFY(item->hasActiveFocus());
    // Delete hides the item; undo below shows it again, so it is not destroyed.
    QTest::keyClick(m_surface, Qt::Key_Delete);
    QVERIFY(!item->isVisible());
    // The surface only treats Ctrl+Z as undo and Ctrl+Shift+Z as redo when its modifier source
    // reports those keys.
    m_surface->setModifierSource([] { return Qt::ControlModifier; });
    QTest::keyClick(m_surface, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(item->isVisible());
    m_surface->setModifierSource([] { return Qt::ControlModifier | Qt::ShiftModifier; });
    QTest::keyClick(m_surface, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!item->isVisible());
}

void TestPainterArea::checkingRaisesZ()
{
    RectItem *a = drawRect(QStringLiteral("Rect"), QPoint(100, 100), QPoint(299, 299));
    RectItem *b = drawRect(QStringLiteral("Rect"), QPoint(150, 150), QPoint(349, 349));
    QVERIFY(a && b);
    // Items drawn start above a z of 100, each later one higher than the one before.
    QVERIFY(a->z() > 100 && b->z() > a->z());
    m_area->setCurrentModule(QStringLiteral("Move"));
    // (110, 110) is inside a only, since b starts at (150, 150).
    click(QPoint(110, 110));
    QVERIFY(a->isCheck());
    QVERIFY(!b->isCheck());
    // Checking an item raises it above the later item.
    QVERIFY(a->z() > b->z());
    QCOMPARE(m_area->checkItem(), a);
    m_area->uncheckAllItem();
    QVERIFY(!a->isCheck());
}

// Handle indexes run clockwise from 0 at the top-left to 7 at the bottom-left, with 8 for the
// body.
void TestPainterArea::handles_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QRectF>("after");
    // Every drag goes 10 right and 20 down from the handle of (200, 200, 200, 100).
    QTest::newRow("top-left") << 0 << false << int(Qt::SizeFDiagCursor)
                              << QRectF(210, 220, 190, 80);
    QTest::newRow("top") << 1 << false << int(Qt::SizeVerCursor) << QRectF(200, 220, 200, 80);
    QTest::newRow("top-right") << 2 << false << int(Qt::SizeBDiagCursor)
                               << QRectF(200, 220, 210, 80);
    QTest::newRow("right") << 3 << false << int(Qt::SizeHorCursor) << QRectF(200, 200, 210, 100);
    QTest::newRow("bottom-right") << 4 << false << int(Qt::SizeFDiagCursor)
                                  << QRectF(200, 200, 210, 120);
    QTest::newRow("bottom") << 5 << false << int(Qt::SizeVerCursor) << QRectF(200, 200, 200, 120);
    QTest::newRow("left") << 6 << false << int(Qt::SizeHorCursor) << QRectF(210, 200, 190, 100);
    QTest::newRow("bottom-left") << 7 << false << int(Qt::SizeBDiagCursor)
                                 << QRectF(210, 200, 190, 120);
    QTest::newRow("body") << 8 << false << int(Qt::SizeAllCursor) << QRectF(210, 220, 200, 100);
    // Shift on a corner keeps the 2:1 shape; on an edge it changes nothing.
    QTest::newRow("shift bottom-right")
        << 4 << true << int(Qt::SizeFDiagCursor) << QRectF(200, 200, 210, 105);
    QTest::newRow("shift top-right")
        << 2 << true << int(Qt::SizeBDiagCursor) << QRectF(200, 195, 210, 105);
    QTest::newRow("shift top-left")
        << 0 << true << int(Qt::SizeFDiagCursor) << QRectF(210, 205, 190, 95);
    QTest::newRow("shift bottom edge")
        << 5 << true << int(Qt::SizeVerCursor) << QRectF(200, 200, 200, 120);
}

void TestPainterArea::handles()
{
    QFETCH(int, handle);
    QFETCH(bool, shift);
    QFETCH(int, cursor);
    QFETCH(QRectF, after);
    const QRectF before(200, 200, 200, 100);
    RectItem *item = drawRect(QStringLiteral("Rect"), QPoint(200, 200), QPoint(399, 299));
    QVERIFY(item);
    QCOMPARE(item->rect(), before);
    m_area->setCurrentModule(QStringLiteral("Move"));
    QVERIFY(item->isCheck());
    // Nine handles: four corners, four edge middles and the body.
    QCOMPARE(item->keyPositions().size(), 9);
    const QPointF key = item->keyPositions().at(handle);
    const QPoint at = toWindow(item, key);
    // Coming from one pixel aside makes the area register a hover change onto the handle.
    QTest::mouseMove(m_surface, at + QPoint(1, 0));
    QTest::mouseMove(m_surface, at);
    QCOMPARE(item->hoveredKey(), key);
    // The cursor shape tells which handle is under the pointer.
    QCOMPARE(int(item->cursor().shape()), cursor);

    const Qt::KeyboardModifiers held = shift ? Qt::ShiftModifier : Qt::NoModifier;
    // Shift is held for the whole drag.
    drag(at, at + QPoint(10, 20), held, held);
    QCOMPARE(item->rect(), after);
    QCOMPARE(item->geometry(), after.adjusted(-6, -6, 6, 6));
    // Two commands: the drawing and the resize, which undo and redo take back and repeat as one.
    QCOMPARE(m_area->undoStack()->count(), 2);
    m_area->checkUndo();
    QCOMPARE(item->rect(), before);
    QCOMPARE(item->geometry(), before.adjusted(-6, -6, 6, 6));
    m_area->checkRedo();
    QCOMPARE(item->rect(), after);
}

void TestPainterArea::handleHitBoxBorders_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("hit");
    // The hit box reaches from 3 pixels before the handle to 2 after it: -3 and +2 hit, -4 and +3
    // miss.
    QTest::newRow("centre") << QPoint(0, 0) << true;
    QTest::newRow("3 up-left, inside") << QPoint(-3, -3) << true;
    QTest::newRow("2 down-right, inside") << QPoint(2, 2) << true;
    QTest::newRow("3 right, outside") << QPoint(3, 0) << false;
    QTest::newRow("4 left, outside") << QPoint(-4, 0) << false;
    QTest::newRow("3 down, outside") << QPoint(0, 3) << false;
}

void TestPainterArea::handleHitBoxBorders()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, hit);
    RectItem *item = drawRect(QStringLiteral("Rect"), QPoint(200, 200), QPoint(399, 299));
    QVERIFY(item);
    m_area->setCurrentModule(QStringLiteral("Move"));
    const QPointF key = item->keyPositions().at(4);
    // Starts 20 pixels away so the hover state begins off the handle.
    QTest::mouseMove(m_surface, toWindow(item, key) + QPoint(20, 20));
    QTest::mouseMove(m_surface, toWindow(item, key) + offset);
    QCOMPARE(item->hoveredKey(), hit ? key : QPointF());
}

void TestPainterArea::moveWithBodyAndUndo()
{
    RectItem *item = drawRect(QStringLiteral("Rect"), QPoint(200, 200), QPoint(399, 299));
    QVERIFY(item);
    m_area->setCurrentModule(QStringLiteral("Move"));
    // Nothing is checked, so the press lands on an unselected item.
    m_area->uncheckAllItem();
    // A press away from every handle still drags the whole item with "Move".
    drag(QPoint(250, 230), QPoint(300, 260));
    QVERIFY(item->isCheck());
    // Moved by (50, 30) from (200, 200).
    QCOMPARE(item->rect(), QRectF(250, 230, 200, 100));
    m_area->checkUndo();
    QCOMPARE(item->rect(), QRectF(200, 200, 200, 100));
    // The position is the rect minus 6: 200 - 6 = 194.
    QCOMPARE(item->position(), QPointF(194, 194));
}

void TestPainterArea::toolKeysPickTools()
{
    const struct
    {
        Qt::Key key;
        const char *tool;
    } keys[] = {{Qt::Key_R, "Rect"},   {Qt::Key_E, "Ellipse"}, {Qt::Key_N, "Counter"},
                {Qt::Key_L, "Line"},   {Qt::Key_A, "Arrow"},   {Qt::Key_P, "Pen"},
                {Qt::Key_H, "Marker"}, {Qt::Key_T, "Text"},    {Qt::Key_M, "Move"}};
    // Each letter picks its tool from the tool before it; no letter repeats the current tool, so
    // none toggles it off.
    for (const auto &entry : keys) {
        QTest::keyClick(m_surface, entry.key);
        QCOMPARE(m_area->currentModuleName(), QString::fromLatin1(entry.tool));
    }
    // M again while Move is current deselects it, just as picking a tool twice does.
    QTest::keyClick(m_surface, Qt::Key_M);
    QCOMPARE(m_area->currentModuleName(), QString());
}

void TestPainterArea::spaceFlipsToolAndEscapeUnchecks()
{
    RectItem *item = drawRect(QStringLiteral("Rect"), QPoint(100, 100), QPoint(199, 199));
    QVERIFY(item);
    // Space from Rect switches to Move and checks the current item.
    QTest::keyClick(m_surface, Qt::Key_Space);
    QCOMPARE(m_area->currentModuleName(), QStringLiteral("Move"));
    QVERIFY(item->isCheck());
    // Escape with an item checked only unchecks it; the close prompt stays hidden.
    QTest::keyClick(m_surface, Qt::Key_Escape);
    QVERIFY(!item->isCheck());
    QVERIFY(!m_surface->visibleCloseWindow());
    m_area->setCurrentItem(item);
    // From Move, Space goes back to Rect.
    QTest::keyClick(m_surface, Qt::Key_Space);
    QCOMPARE(m_area->currentModuleName(), QStringLiteral("Rect"));
}

void TestPainterArea::renderWithoutHandles()
{
    // A pure red so the filled pixels compare exactly.
    m_area->setCurrentColor(QColor(255, 0, 0));
    RectItem *item = drawRect(QStringLiteral("Rect"), QPoint(200, 200), QPoint(399, 299));
    QVERIFY(item);
    m_area->setCurrentModule(QStringLiteral("Move"));
    QVERIFY(item->isCheck());
    // Filled, so every pixel of the shape is the item colour.
    item->setFill(true);
    const QImage image =
        m_surface->renderRubberRect().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), kSelection.size().toSize());
    // Rendering the selection unchecks the item, so no handle appears in the picture.
    QVERIFY(!item->isCheck());
    const QPoint origin = kSelection.topLeft().toPoint();
    // Scene points are turned into image points by subtracting the selection's top-left (50, 50).
    const auto at = [&](int x, int y) { return QColor(image.pixel(QPoint(x, y) - origin)); };
    // Shape from (200, 200) to (399, 299), drawn 2 wide on its outline.
    QCOMPARE(at(300, 250), QColor(255, 0, 0));
    QCOMPARE(at(201, 201), QColor(255, 0, 0));
    QCOMPARE(at(398, 298), QColor(255, 0, 0));
    // Four pixels outside each edge is plain background, so the outline is no wider than the
    // expectations allow.
    QCOMPARE(at(196, 250), kBackground);
    QCOMPARE(at(404, 250), kBackground);
    QCOMPARE(at(300, 196), kBackground);
    QCOMPARE(at(300, 304), kBackground);
    // The body handle would sit at the centre in black and white; the centre is plain red.
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx)
            QCOMPARE(at(300 + dx, 250 + dy), QColor(255, 0, 0));
    // Undone items stay out of the picture.
    m_area->checkUndo();
    m_area->checkUndo();
    const QImage undone = m_surface->renderRubberRect().toImage();
    QCOMPARE(QColor(undone.pixel(QPoint(300, 250) - origin)), kBackground);
}

void TestPainterArea::renderLeavesOutFromMaxZ()
{
    m_area->setCurrentColor(QColor(255, 0, 0));
    RectItem *low = drawRect(QStringLiteral("Rect"), QPoint(100, 100), QPoint(199, 199));
    // Let the first go, or the new colour would reach it as the current item.
    m_area->uncheckAllItem();
    m_area->setCurrentColor(QColor(0, 255, 0));
    RectItem *high = drawRect(QStringLiteral("Rect"), QPoint(300, 100), QPoint(399, 199));
    QVERIFY(low && high && low->z() < high->z());
    m_area->uncheckAllItem();
    const QRect all(0, 0, 500, 300);
    // Reads the row at y = 100, the top edge of both rectangles, with low at x = 150 and high at x
    // = 350.
    const auto edge = [&](double maxZ, int x) {
        return QColor(m_area->renderRect(all, maxZ, false, false).pixel(x, 100));
    };
    // 50000 is above both items, so both are drawn.
    QCOMPARE(edge(50000, 150), QColor(255, 0, 0));
    QCOMPARE(edge(50000, 350), QColor(0, 255, 0));
    // With maxZ equal to high's z, high is left out and low is drawn; with low's z both go.
    QCOMPARE(edge(high->z(), 150), QColor(255, 0, 0));
    QCOMPARE(edge(high->z(), 350), kBackground);
    QCOMPARE(edge(low->z(), 150), kBackground);
}

void TestPainterArea::lightCounterHasDarkNumber()
{
    // Position 0 is white, like every position up to 1 in paletteLookup_data.
    m_area->setCurrentColorX(0);
    m_area->setCurrentColor(ColorPalette::colorAt(0));
    m_area->setCurrentModule(QStringLiteral("Counter"));
    click(QPoint(300, 300));
    auto *counter = qobject_cast<CounterItem *>(m_area->currentItem());
    QVERIFY(counter);
    QCOMPARE(counter->color(), QColor(Qt::white));
    // Unchecked so no handle is drawn into the 16x16 cut.
    m_area->uncheckAllItem();
    const QPoint centre = counter->mapToScene(counter->bulletCentre()).toPoint();
    const QImage bullet =
        m_area->renderRect(QRect(centre - QPoint(8, 8), QSize(16, 16)), 50000, true, false);
    int dark = 0;
    for (int y = 0; y < bullet.height(); ++y)
        for (int x = 0; x < bullet.width(); ++x)
            dark += qGray(bullet.pixel(x, y)) < 60;
    QVERIFY2(dark > 5, "the number is drawn dark on a white bullet");
}

void TestPainterArea::toolChangeLetsItemGo()
{
    RectItem *item = drawRect(QStringLiteral("Rect"), QPoint(100, 100), QPoint(199, 199));
    QVERIFY(item);
    m_area->setCurrentModule(QStringLiteral("Move"));
    QVERIFY(item->isCheck());
    // Changed directly in the settings; the next tool picked takes 6 as current width while the
    // item drawn earlier keeps 2.
    m_settings->setValue(QStringLiteral("widthColorLine"), 6);
    m_area->setCurrentModule(QStringLiteral("Ellipse"));
    QVERIFY(!item->isCheck());
    QCOMPARE(m_area->currentLineWidth(), 6);
    QCOMPARE(item->lineWidth(), 2);
    // "Move" shows the handles of the current item again.
    m_area->setCurrentModule(QStringLiteral("Move"));
    QVERIFY(item->isCheck());
}

void TestPainterArea::widthWithoutTool()
{
    RectItem *item = drawRect(QStringLiteral("Rect"), QPoint(100, 100), QPoint(199, 199));
    QVERIFY(item);
    // Rect is current after drawRect, so this deselects it and leaves no tool.
    m_area->setCurrentModule(QStringLiteral("Rect"));
    QCOMPARE(m_area->currentModuleName(), QString());
    m_area->setCurrentItem(item);
    // With no tool the width goes to the current item and onto the undo stack but is not stored,
    // so the setting stays 2.
    m_area->pushLineWidthChange(9, 2);
    QCOMPARE(m_settings->getValue(QStringLiteral("widthColorLine")).toInt(), 2);
    QCOMPARE(m_area->undoStack()->count(), 2);
    QCOMPARE(item->lineWidth(), 9);
}

void TestPainterArea::undoWithNothingRereadsItem()
{
    RectItem *item = drawRect(QStringLiteral("Rect"), QPoint(100, 100), QPoint(199, 199));
    QVERIFY(item);
    m_area->checkUndo();
    m_area->checkRedo();
    QCOMPARE(m_area->currentItem(), item);
    // Redo with nothing to redo still makes the last command's item current.
    m_area->setCurrentModule(QStringLiteral("Ellipse"));
    QVERIFY(!m_area->currentItem() || m_area->currentItem() == item);
    m_area->checkRedo();
    QCOMPARE(m_area->currentItem(), item);
    // Set on the item directly, with no undo step.
    item->setLineWidth(5);
    // A redo with nothing to redo still reads the current item's width back into the area: 5.
    m_area->checkRedo();
    QCOMPARE(m_area->currentLineWidth(), 5);
}

// The whole path a user takes: tools from the keyboard, shapes drawn, moved, resized, undone
// and redone, then Ctrl+S; the saved file holds the shapes and no handles.
void TestPainterArea::annotatedCaptureSaved()
{
    // A folder named here keeps the scene and the saved image, to be looked at by eye.
    const QString keep = qEnvironmentVariable("ZELTO_KEEP_SHOTS");

    // R picks Rect from no tool, then E and N pick the next tools before each gesture.
    QTest::keyClick(m_surface, Qt::Key_R);
    drag(QPoint(100, 100), QPoint(299, 199));
    auto *rect = qobject_cast<RectItem *>(m_area->currentItem());
    QTest::keyClick(m_surface, Qt::Key_E);
    drag(QPoint(400, 100), QPoint(599, 249));
    // An ellipse is a RectItem, so the same cast serves both shapes.
    auto *ellipse = qobject_cast<RectItem *>(m_area->currentItem());
    QTest::keyClick(m_surface, Qt::Key_N);
    for (int i = 0; i < 3; ++i)
        click(QPoint(150 + 50 * i, 400));
    QVERIFY(rect && ellipse);

    QTest::keyClick(m_surface, Qt::Key_M);
    // Move the ellipse 100 down, then grow the rectangle by its bottom-right handle.
    drag(QPoint(500, 175), QPoint(500, 275));
    QCOMPARE(ellipse->rect(), QRectF(400, 200, 200, 150));
    const QPoint corner = toWindow(rect, rect->keyPositions().at(4));
    // The first click selects; handles of an unselected item move it as a whole.
    click(corner);
    QVERIFY(rect->isCheck());
    // The bottom-right handle dragged by (50, 50) turns 200x100 into 250x150.
    drag(corner, corner + QPoint(50, 50));
    QCOMPARE(rect->rect(), QRectF(100, 100, 250, 150));
    m_surface->setModifierSource([] { return Qt::ControlModifier; });
    // Two undos take back the resize and then the move.
    QTest::keyClick(m_surface, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(m_surface, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ellipse->rect(), QRectF(400, 100, 200, 150));
    QCOMPARE(rect->rect(), QRectF(100, 100, 200, 100));
    m_surface->setModifierSource([] { return Qt::ControlModifier | Qt::ShiftModifier; });
    // One redo puts the move back, not the resize.
    QTest::keyClick(m_surface, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ellipse->rect(), QRectF(400, 200, 200, 150));
    m_surface->setModifierSource([] { return Qt::NoModifier; });
    QVERIFY(m_area->checkItem());

    if (!keep.isEmpty()) {
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(keep + QStringLiteral("/scene.png"));
    }
    m_surface->setModifierSource([] { return Qt::ControlModifier; });
    // Ctrl+S sends a "save" request, with the rendered image kept by the receiver.
    QTest::keyPress(m_surface, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_receiver.requests.last(), QStringLiteral("save"));
    const QImage saved = m_receiver.rendered;
    QCOMPARE(saved.size(), kSelection.size().toSize());
    if (!keep.isEmpty())
        saved.save(keep + QStringLiteral("/saved.png"));

    const QPoint origin = kSelection.topLeft().toPoint();
    const QColor red = ColorPalette::colorAt(7);
    const auto at = [&](int x, int y) { return QColor(saved.pixel(QPoint(x, y) - origin)); };
    // Rectangle outline at its restored size, ellipse at its moved place.
    QCOMPARE(at(200, 100), red);
    QCOMPARE(at(100, 150), red);
    QCOMPARE(at(200, 150), kBackground);
    QCOMPARE(at(200, 250), kBackground);
    // (400, 275) is the ellipse's left edge at the middle of its moved box, and (500, 175) its old
    // centre.
    QCOMPARE(at(400, 275), red);
    QCOMPARE(at(500, 175), kBackground);
    // Counters are filled bullets on the pointer; nothing of a handle is drawn.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(at(150 + 50 * i + 6, 400 + 6), red);
}

void TestPainterArea::cursorShapeArea()
{
    CursorShapeArea area;
    QCOMPARE(area.cursorShape(), Qt::ArrowCursor);
    QSignalSpy changed(&area, &CursorShapeArea::cursorShapeChanged);
    area.setCursorShape(Qt::PointingHandCursor);
    // Setting the same shape again emits nothing, so only one change is counted.
    area.setCursorShape(Qt::PointingHandCursor);
    QCOMPARE(area.cursorShape(), Qt::PointingHandCursor);
    QCOMPARE(area.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(changed.count(), 1);
}

void TestPainterArea::rescaleOnResize_data()
{
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QRectF>("geometry");
    // The 100x50 shape from (100, 100) with 6 added on each side.
    const QRectF original(94, 94, 112, 62);
    // Everything doubled when the width goes from 1000 to 2000: 94 becomes 188 and 112 becomes
    // 224.
    const QRectF doubled(188, 188, 224, 124);
    QTest::newRow("width doubles") << QList<QSize>{{2000, 800}} << doubled;
    QTest::newRow("height only") << QList<QSize>{{1000, 1600}} << original;
    // Width 2000 then 1000 with no height change between keeps the doubled geometry: only the
    // first of two width changes in a row rescales.
    QTest::newRow("second width change in a row")
        << QList<QSize>{{2000, 800}, {1000, 800}} << doubled;
    // With a height change between them, the second width change from 2000 to 1000 halves the
    // shapes back to the original.
    QTest::newRow("height change in between")
        << QList<QSize>{{2000, 800}, {2000, 600}, {1000, 600}} << original;
}

// The panorama editor zooms by resizing its painter area; the shapes follow.
void TestPainterArea::rescaleOnResize()
{
    QFETCH(QList<QSize>, sizes);
    QFETCH(QRectF, geometry);
    // A second area on the surface's content item, apart from m_area.
    auto *area = new ZPainterArea(m_surface->contentItem());
    // Width and height are set one after the other, as a zooming scene does.
    area->setWidth(1000);
    area->setHeight(800);
    area->setCurrentLineWidth(2);
    GraphModule *tool = area->moduleFromName(QStringLiteral("Rect"));
    // Drives the module with the same three calls a gesture makes, without any events.
    tool->beginPaintItem(area, QPoint(100, 100));
    tool->paintItem(area, QPoint(199, 149));
    tool->endPaintItem(area, QPoint(199, 149));
    auto *item = qobject_cast<RectItem *>(tool->lastItem());
    QVERIFY(item);
    QCOMPARE(item->geometry(), QRectF(94, 94, 112, 62));
    for (const QSize &size : sizes) {
        area->setWidth(size.width());
        area->setHeight(size.height());
    }
    QCOMPARE(item->geometry(), geometry);
    QCOMPARE(QRectF(item->position(), item->size()), geometry);
    delete area;
}

void TestPainterArea::stroke(QPoint from, QPoint to, int steps)
{
    QTest::mouseMove(m_surface, from);
    QTest::mousePress(m_surface, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(m_surface, from + (to - from) * i / steps);
    QTest::mouseRelease(m_surface, Qt::LeftButton, Qt::NoModifier, to);
}

TextItem *TestPainterArea::typeText(QPoint at, const QString &text)
{
    m_area->setCurrentModule(QStringLiteral("Text"));
    click(at);
    auto *item = qobject_cast<TextItem *>(m_area->currentItem());
    if (!item)
        return nullptr;
    // Gives up after the default wait of qWaitFor and returns null.
    if (!QTest::qWaitFor([item] { return item->hasActiveFocus(); }))
        return nullptr;
    for (const QChar c : text)
        QTest::keyClick(m_surface, c.toLatin1());
    return item;
}

void TestPainterArea::lineGesture_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<int>("steps");
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    // Every drag starts at (200, 200).
    QTest::newRow("free") << "Line" << QPoint(300, 260) << none << QLineF(200, 200, 300, 260) << 1;
    // Shift snaps by the direction: 100 across and 30 down snaps level, and 100 across and 39 up
    // does too.
    QTest::newRow("shift, 30 below: horizontal")
        << "Line" << QPoint(300, 230) << shift << QLineF(200, 200, 300, 200) << 1;
    QTest::newRow("shift, 39 above: horizontal")
        << "Line" << QPoint(100, 161) << shift << QLineF(200, 200, 100, 200) << 1;
    // 30 across and 120 down snaps upright.
    QTest::newRow("shift, 30 aside: vertical")
        << "Line" << QPoint(230, 320) << shift << QLineF(200, 200, 200, 320) << 1;
    // 100 across and 60 down snaps to a diagonal that keeps the x distance, so the end is (300,
    // 300).
    QTest::newRow("shift, down-right: diagonal")
        << "Line" << QPoint(300, 260) << shift << QLineF(200, 200, 300, 300) << 1;
    QTest::newRow("shift, up-left: diagonal")
        << "Line" << QPoint(120, 150) << shift << QLineF(200, 200, 120, 120) << 1;
    QTest::newRow("shift, up-right: diagonal")
        << "Line" << QPoint(300, 130) << shift << QLineF(200, 200, 300, 100) << 1;
    // 70 across and 90 down still keeps the x distance: the end is (130, 270).
    QTest::newRow("shift, down-left: diagonal")
        << "Line" << QPoint(130, 290) << shift << QLineF(200, 200, 130, 270) << 1;
    // A click with Line records nothing, while the same click with Arrow leaves one step with a
    // zero-length line.
    QTest::newRow("click records no line") << "Line" << QPoint(200, 200) << none << QLineF() << 0;
    QTest::newRow("arrow, shift snaps too")
        << "Arrow" << QPoint(300, 230) << shift << QLineF(200, 200, 300, 200) << 1;
    QTest::newRow("click records a zero-length arrow")
        << "Arrow" << QPoint(200, 200) << none << QLineF() << 1;
}

void TestPainterArea::lineGesture()
{
    QFETCH(QString, tool);
    QFETCH(QPoint, to);
    QFETCH(int, modifiers);
    QFETCH(QLineF, line);
    QFETCH(int, steps);
    m_area->setCurrentModule(tool);
    const Qt::KeyboardModifiers held(modifiers);
    drag(QPoint(200, 200), to, held, held);
    QCOMPARE(m_area->undoStack()->count(), steps);
    // The module's last item, null when nothing was recorded.
    auto *item = qobject_cast<LineItem *>(m_area->moduleFromName(tool)->lastItem());
    if (steps == 0) {
        QVERIFY(!item);
        return;
    }
    QVERIFY(item);
    QCOMPARE(item->name(), tool);
    QCOMPARE(item->line(), line);
    // A zero-length arrow has no box to check.
    if (line.isNull())
        return;
    QCOMPARE(m_area->currentItem(), item);
    // The box keeps 45 pixels around the line for the stroke, the handles and a head.
    const QRectF box = QRectF(line.p1(), line.p2()).normalized().adjusted(-45, -45, 45, 45);
    QCOMPARE(QRectF(item->position(), item->size()), box);
    QCOMPARE(item->geometry(), box);
    // Three handles: the two ends and the body.
    QCOMPARE(item->keyPositions().size(), 3);
}

void TestPainterArea::spaceTranslatesHalfDrawnLine()
{
    m_area->setCurrentModule(QStringLiteral("Line"));
    QTest::mouseMove(m_surface, QPoint(200, 200));
    QTest::mousePress(m_surface, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    QTest::mouseMove(m_surface, QPoint(300, 250));
    auto *item = qobject_cast<LineItem *>(m_area->childItems().last());
    QVERIFY(item);
    // Space reaches the item only after it has focus.
    QTRY_VERIFY(item->hasActiveFocus());
    QTest::keyPress(m_surface, Qt::Key_Space);
    // With Space held, the pointer moving from (300, 250) to (320, 260) shifts both ends by (20,
    // 10).
    QTest::mouseMove(m_surface, QPoint(320, 260));
    QCOMPARE(item->line(), QLineF(220, 210, 320, 260));
    QTest::keyRelease(m_surface, Qt::Key_Space);
    // Shift no longer snaps in this gesture.
    m_modifiers = Qt::ShiftModifier;
    QTest::mouseMove(m_surface, QPoint(350, 300));
    QTest::mouseRelease(m_surface, Qt::LeftButton, Qt::NoModifier, QPoint(350, 300));
    m_modifiers = Qt::NoModifier;
    // The free end goes to (350, 300) unsnapped, and the Line tool stays picked.
    QCOMPARE(item->line(), QLineF(220, 210, 350, 300));
    QCOMPARE(m_area->currentModuleName(), QStringLiteral("Line"));
}

void TestPainterArea::lineHandleDragUndoneInOneStep_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("handle");
    QTest::addColumn<QLineF>("after");
    // Handle 1 is the end, 0 the start and 2 the body; each drag moves by (30, 40), so the end
    // (400, 300) goes to (430, 340).
    QTest::newRow("line end") << "Line" << 1 << QLineF(200, 200, 430, 340);
    QTest::newRow("line start: the end stays") << "Line" << 0 << QLineF(230, 240, 400, 300);
    QTest::newRow("line body") << "Line" << 2 << QLineF(230, 240, 430, 340);
    QTest::newRow("arrow tip") << "Arrow" << 1 << QLineF(200, 200, 430, 340);
    QTest::newRow("arrow tail") << "Arrow" << 0 << QLineF(230, 240, 400, 300);
}

void TestPainterArea::lineHandleDragUndoneInOneStep()
{
    QFETCH(QString, tool);
    QFETCH(int, handle);
    QFETCH(QLineF, after);
    const QLineF before(200, 200, 400, 300);
    m_area->setCurrentModule(tool);
    drag(QPoint(200, 200), QPoint(400, 300));
    auto *item = qobject_cast<LineItem *>(m_area->currentItem());
    QVERIFY(item);
    QCOMPARE(item->line(), before);
    m_area->setCurrentModule(QStringLiteral("Move"));
    QVERIFY(item->isCheck());
    // Counted before the handle drag so the drag must add exactly one command.
    const int steps = m_area->undoStack()->count();
    const QPoint at = toWindow(item, item->keyPositions().at(handle));
    QTest::mouseMove(m_surface, at + QPoint(1, 0));
    QTest::mouseMove(m_surface, at);
    QCOMPARE(item->hoveredKey(), item->keyPositions().at(handle));
    drag(at, at + QPoint(30, 40));
    QCOMPARE(item->line(), after);
    QCOMPARE(m_area->undoStack()->count(), steps + 1);
    m_area->checkUndo();
    QCOMPARE(item->line(), before);
    // The box goes back to (155, 155, 290, 190) with the line.
    QCOMPARE(QRectF(item->position(), item->size()),
             QRectF(before.p1(), before.p2()).adjusted(-45, -45, 45, 45));
    m_area->checkRedo();
    QCOMPARE(item->line(), after);
}

void TestPainterArea::penMirroredThroughLeftHandle()
{
    m_area->setCurrentModule(QStringLiteral("Pen"));
    // 24 moves from (200, 200) to (320, 272).
    stroke(QPoint(200, 200), QPoint(320, 272), 24);
    auto *pen = qobject_cast<PenItem *>(m_area->currentItem());
    QVERIFY(pen);
    QCOMPARE(m_area->undoStack()->count(), 1);
    // Points are relative to the stroke's box, so mirroring maps each x to width - x.
    const QVector<QPointF> points = pen->paintPoints();
    const QRectF rect = pen->rect();
    // The stroke runs from the upper left to the lower right of its box.
    QVERIFY(points.first().x() < points.last().x());
    QVERIFY(points.first().y() < points.last().y());
    m_area->setCurrentModule(QStringLiteral("Move"));
    QVERIFY(pen->isCheck());
    // The left handle dragged twice the width to the right turns the stroke over.
    const QPoint at = toWindow(pen, pen->keyPositions().at(6));
    QTest::mouseMove(m_surface, at + QPoint(1, 0));
    QTest::mouseMove(m_surface, at);
    QCOMPARE(int(pen->cursor().shape()), int(Qt::SizeHorCursor));
    const int width = int(rect.width());
    // Dragging the left edge twice the width to the right takes it past the right edge by one
    // width, so the box becomes the same size starting at x + width.
    drag(at, at + QPoint(2 * width, 0));
    QCOMPARE(pen->rect(), QRectF(rect.x() + width, rect.y(), width, rect.height()));
    QCOMPARE(QRectF(pen->position(), pen->size()), pen->rect());
    const QVector<QPointF> mirrored = pen->paintPoints();
    QCOMPARE(mirrored.size(), points.size());
    // Samples every 7th point, allowing 0.01 for rounding.
    for (int i = 0; i < points.size(); i += 7)
        QVERIFY(qAbs(mirrored.at(i).x() - (width - points.at(i).x())) < 0.01);
    QVERIFY(mirrored.first().x() > mirrored.last().x());
    // The flip is one command after the drawing, and undo and redo swap the point lists exactly.
    QCOMPARE(m_area->undoStack()->count(), 2);
    m_area->checkUndo();
    QCOMPARE(pen->paintPoints(), points);
    QCOMPARE(pen->rect(), rect);
    m_area->checkRedo();
    QCOMPARE(pen->paintPoints(), mirrored);
}

void TestPainterArea::textCornerScalesFont()
{
    TextItem *text = typeText(QPoint(300, 300), QStringLiteral("Scale"));
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("Scale"));
    // 13.5 is the starting point size; the drag below grows it to 15.5.
    QCOMPARE(text->pointSize(), 13.5);
    const QRectF before = text->geometry();
    m_area->setCurrentModule(QStringLiteral("Move"));
    QVERIFY(text->isCheck());
    // The bottom-right corner, dragged outwards in five steps.
    const QPoint at = toWindow(text, text->keyPositions().at(2));
    QTest::mouseMove(m_surface, at + QPoint(1, 0));
    QTest::mouseMove(m_surface, at);
    QCOMPARE(int(text->cursor().shape()), int(Qt::SizeFDiagCursor));
    // Five steps of (5, 5) each, together one command.
    stroke(at, at + QPoint(25, 25), 5);
    QCOMPARE(text->pointSize(), 15.5);
    const QRectF after = text->geometry();
    QVERIFY(after.width() > before.width() && after.height() > before.height());
    // The opposite corner stays.
    QCOMPARE(after.x(), before.x());
    QCOMPARE(int(after.bottom()), int(before.bottom()));
    QCOMPARE(m_area->undoStack()->count(), 2);
    m_area->checkUndo();
    QCOMPARE(text->pointSize(), 13.5);
    QCOMPARE(text->geometry(), before);
}

void TestPainterArea::textArrowFollowsAndHides()
{
    // Dragging with the text tool draws the pointer first; the text goes where the drag ends.
    m_area->setCurrentModule(QStringLiteral("Text"));
    drag(QPoint(300, 300), QPoint(500, 420));
    auto *text = qobject_cast<TextItem *>(m_area->currentItem());
    QVERIFY(text);
    ArrowItem *arrow = text->linkedArrow();
    QVERIFY(arrow);
    QCOMPARE(arrow->textItem(), text);
    QCOMPARE(arrow->lineWidth(), 2);
    // The line runs from where the drag ended, at the text, to the press, where its head is.
    QCOMPARE(arrow->line(), QLineF(500, 420, 300, 300));
    QVERIFY(!arrow->reverse());
    // The arrow has a single handle.
    QCOMPARE(arrow->keyPositions().size(), 1);
    // Two commands for one drag with the text tool.
    QCOMPARE(m_area->undoStack()->count(), 2);
    QCOMPARE(text->geometry().x(), 500.0);
    QCOMPARE(text->geometry().bottom(), 429.0);

    m_area->setCurrentModule(QStringLiteral("Move"));
    QVERIFY(text->isCheck());
    // Checking the text checks its arrow too, while the text stays the current item.
    QVERIFY(arrow->isCheck());
    QCOMPARE(m_area->currentItem(), text);
    const QPoint body = toWindow(text, text->keyPositions().last());
    // The body handle dragged by (150, 60) in 3 steps, one more command.
    stroke(body, body + QPoint(150, 60), 3);
    QCOMPARE(m_area->undoStack()->count(), 3);
    // The tail slides to the nearest point of the box, 50 pixels at a time; the tip stays.
    const QPointF expected = getShortLine(QPointF(300, 300), text->geometry()).p2();
    QCOMPARE(text->attachPoint(), QPoint(int(expected.x()), int(expected.y())));
    // Polled, since the arrow's tail may settle after the move has been handled.
    QTRY_COMPARE(arrow->line().p1(), QPointF(text->attachPoint()));
    QCOMPARE(arrow->line().p2(), QPointF(300, 300));

    // Delete takes the arrow along and undo brings both back.
    QTest::keyClick(m_surface, Qt::Key_Escape);
    QVERIFY(text->isReadOnly());
    click(toWindow(text, text->keyPositions().last()));
    QVERIFY(text->isCheck());
    QTRY_VERIFY(text->hasActiveFocus());
    // Delete on the text hides its arrow with it, and one undo brings both back.
    QTest::keyClick(m_surface, Qt::Key_Delete);
    QVERIFY(!text->isVisible());
    QVERIFY(!arrow->isVisible());
    m_area->checkUndo();
    QVERIFY(text->isVisible());
    QVERIFY(arrow->isVisible());
}

void TestPainterArea::textCopyAndSpace()
{
    TextItem *text = typeText(QPoint(300, 300), QStringLiteral("hello"));
    QVERIFY(text);
    // Two Shift+Left presses select the last two letters, "lo".
    QTest::keyClick(m_surface, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(m_surface, Qt::Key_Left, Qt::ShiftModifier);
    const QString keep = qEnvironmentVariable("ZELTO_KEEP_SHOTS");
    if (!keep.isEmpty()) {
        // The editor as the user sees it: highlight and, in one of the two, the caret.
        QTest::qWait(250);
        QGuiApplication::primaryScreen()->grabWindow(0).save(keep + "/text-edit-1.png");
        QTest::qWait(200);
        QGuiApplication::primaryScreen()->grabWindow(0).save(keep + "/text-edit-2.png");
    }
    // Preset so a copy of the text is visible as a change.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    m_surface->setModifierSource([] { return Qt::ControlModifier; });
    QTest::keyClick(m_surface, Qt::Key_C, Qt::ControlModifier);
    // Back to m_modifiers, so later keys are not read as Ctrl.
    m_surface->setModifierSource([this] { return m_modifiers; });
    // The selected text, not the picture.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("lo"));
    // Copying the text must not send a "copy" request for the picture.
    QVERIFY(!m_receiver.requests.contains(QStringLiteral("copy")));

    // Space typed into the text stays there.
    QTest::keyClick(m_surface, Qt::Key_Space, Qt::NoModifier);
    QCOMPARE(text->text(), QStringLiteral("hel lo"));
    QCOMPARE(m_area->currentModuleName(), QStringLiteral("Text"));

    // Once the text is no longer being typed into, Space switches tools again.
    m_area->setCurrentModule(QStringLiteral("Move"));
    // Escape ends the typing, and the click then checks the text read-only.
    QTest::keyClick(m_surface, Qt::Key_Escape);
    click(toWindow(text, text->keyPositions().last()));
    QCOMPARE(m_area->currentItem(), text);
    QVERIFY(text->isReadOnly());
    // With the text no longer typed into, Space flips from Move back to Text instead of adding a
    // character.
    QTest::keyClick(m_surface, Qt::Key_Space, Qt::NoModifier);
    QCOMPARE(m_area->currentModuleName(), QStringLiteral("Text"));
    QCOMPARE(text->text(), QStringLiteral("hel lo"));
    // Without a selection Ctrl+C copies the picture.
    m_surface->setModifierSource([] { return Qt::ControlModifier; });
    QTest::keyClick(m_surface, Qt::Key_C, Qt::ControlModifier);
    // Now Ctrl+C sends a "copy" request to the receiver.
    QCOMPARE(m_receiver.requests.last(), QStringLiteral("copy"));
}

void TestPainterArea::escapeEndsTypingFirst()
{
    TextItem *text = typeText(QPoint(300, 300), QStringLiteral("note"));
    QVERIFY(text);
    QVERIFY(text->isEditing());
    // The first Escape only ends the typing; the text stays and nothing asks to close.
    QTest::keyClick(m_surface, Qt::Key_Escape);
    QVERIFY(!text->isEditing());
    QCOMPARE(text->text(), QStringLiteral("note"));
    QVERIFY(!m_surface->visibleCloseWindow());
    // The next one is the usual Escape of a capture with a selection.
    QTest::keyClick(m_surface, Qt::Key_Escape);
    // The second Escape shows the close prompt and the third hides it.
    QVERIFY(m_surface->visibleCloseWindow());
    QTest::keyClick(m_surface, Qt::Key_Escape);
    QVERIFY(!m_surface->visibleCloseWindow());
}

void TestPainterArea::blurHidesWhatIsUnderIt()
{
    // Sharp squares make any blurring show as grey.
    const QImage checker = useCheckerBackground();

    RectItem *blur = drawRect(QStringLiteral("Blur"), QPoint(200, 200), QPoint(299, 279));
    QVERIFY(blur);
    QCOMPARE(blur->name(), QStringLiteral("Blur"));
    // A rectangle drawn afterwards lies above the blur and is not blurred with the background.
    RectItem *frame = drawRect(QStringLiteral("Rect"), QPoint(230, 220), QPoint(269, 259));
    QVERIFY(frame);
    QVERIFY(blur->z() < frame->z());

    // Rendered over its whole area, including the background and every item.
    const QImage flat = m_area->renderRect(QRect(0, 0, 600, 400), 1e9, false, true);
    // Counts the near-black or near-white pixels of a region, grey under 8 or over 247.
    const auto extremes = [&flat](const QRect &r) {
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const int g = qGray(flat.pixel(x, y));
                count += g < 8 || g > 247;
            }
        return count;
    };
    // Inside the blur (away from its edges and the frame) the squares have become grey;
    // outside, they are as sharp as before.
    QCOMPARE(extremes(QRect(205, 205, 20, 10)), 0);
    // The 20x10 region outside has all 200 pixels pure black or white.
    QCOMPARE(extremes(QRect(320, 205, 20, 10)), 200);
    // The frame's outline is drawn in its own colour on top.
    QCOMPARE(QColor(flat.pixel(249, 220)).name(), m_area->currentColor().name());
}

void TestPainterArea::blurOnScreenSettlesOnTheExactBlur()
{
    const QImage checker = useCheckerBackground();

    // Two blurs, the second over part of the first; then the first is moved away.
    RectItem *lower = drawRect(QStringLiteral("Blur"), QPoint(200, 200), QPoint(319, 299));
    RectItem *upper = drawRect(QStringLiteral("Blur"), QPoint(260, 240), QPoint(399, 359));
    QVERIFY(lower && upper);
    m_area->setCurrentModule(QStringLiteral("Move"));
    // The press at (210, 210) is in the lower blur only; the drag moves it by (-60, 210) away from
    // the upper one.
    drag(QPoint(210, 210), QPoint(150, 420));
    QCOMPARE(lower->geometry().topLeft(), QPointF(135, 405));
    m_area->uncheckAllItem();

    // The exact blur of the upper one's cut, drawn one pixel inside it, worked out here...
    auto *blur = qobject_cast<BlurItem *>(upper);
    QVERIFY(blur);
    const QRect cut = blur->rect().normalized().toRect();
    QImage expected = checker.copy(cut);
    // Blurs the copied cut in place with the item's own radius.
    BlurItem::blurImage(expected, blur->radius());
    const QRect inside = cut.adjusted(2, 2, -4, -4);
    expected = expected.copy(inside.translated(-cut.topLeft() - QPoint(1, 1)))
                   .convertToFormat(QImage::Format_RGB32);
    // ...is what the screen shows once the worker is done.
    const auto onScreen = [this, &inside] {
        return m_surface->grabWindow().copy(inside).convertToFormat(QImage::Format_RGB32);
    };
    // Polled, since the blur on screen comes from a worker and appears later.
    QTRY_COMPARE(onScreen(), expected);
    // And what goes out.
    QCOMPARE(m_area->renderRect(inside, 1e9, false, true).convertToFormat(QImage::Format_RGB32),
             expected);
}

void TestPainterArea::blackoutDarkensAllButItsHoles()
{
    const QRect all(0, 0, int(m_area->width()), int(m_area->height()));
    const auto flat = [&] { return m_area->renderRect(all, 1e9, false, true); };
    // A pixel 5 inside the selection's corner before any blackout.
    const QRgb plain = flat().pixel(kSelection.x() + 5, kSelection.y() + 5);

    // Two overlapping holes: clear exactly where either is, one even veil elsewhere.
    QVERIFY(drawRect(QStringLiteral("Blackout"), QPoint(200, 200), QPoint(299, 279)));
    QVERIFY(drawRect(QStringLiteral("Blackout"), QPoint(260, 240), QPoint(339, 319)));
    QImage image = flat();
    // (210, 210) is in the first hole only, (280, 260) in both and (330, 310) in the second only.
    for (const QPoint &inside : {QPoint(210, 210), QPoint(280, 260), QPoint(330, 310)})
        QCOMPARE(image.pixel(inside), plain);
    const QRgb veiled = image.pixel(kSelection.x() + 5, kSelection.y() + 5);
    QVERIFY(qGray(veiled) < qGray(plain));
    // (210, 300) and (330, 210) are outside both holes, and (199, 250) is one pixel left of the
    // first.
    for (const QPoint &outside : {QPoint(210, 300), QPoint(330, 210), QPoint(199, 250)})
        QCOMPARE(image.pixel(outside), veiled);
    // Outside the capture selection nothing is darkened.
    QCOMPARE(image.pixel(kSelection.right() + 20, kSelection.bottom() + 20), plain);

    // A new width on the first blackout restyles the whole veil: thicker is darker.
    auto *first = qobject_cast<RectItem *>(
        m_area->moduleFromName(QStringLiteral("Blackout"))->storedItems().first());
    QVERIFY(first);
    // Set on that item alone, yet the whole veil outside both holes darkens.
    first->setLineWidth(26);
    image = flat();
    const QRgb darker = image.pixel(kSelection.x() + 5, kSelection.y() + 5);
    QVERIFY(qGray(darker) < qGray(veiled));
    QCOMPARE(image.pixel(QPoint(210, 300)), darker);
    QCOMPARE(image.pixel(QPoint(210, 210)), plain);

    // Undoing both takes the veil away entirely.
    m_area->checkUndo();
    m_area->checkUndo();
    QCOMPARE(flat().pixel(kSelection.x() + 5, kSelection.y() + 5), plain);
}

// A capture annotated with every stroke tool and a text with its pointer, saved with Ctrl+S.
// With ZELTO_KEEP_SHOTS set to a folder, the scene and the saved picture are kept there.
void TestPainterArea::strokesAndTextSaved()
{
    const QString keep = qEnvironmentVariable("ZELTO_KEEP_SHOTS");
    const QColor red = ColorPalette::colorAt(7);
    // A line snapped to horizontal, two arrows, a pen scribble.
    m_area->setCurrentModule(QStringLiteral("Line"));
    // 300 across and 25 down with Shift snaps to a level line at y = 100.
    drag(QPoint(100, 100), QPoint(400, 125), Qt::ShiftModifier, Qt::ShiftModifier);
    m_area->setCurrentModule(QStringLiteral("Arrow"));
    drag(QPoint(100, 200), QPoint(300, 300));
    drag(QPoint(500, 300), QPoint(450, 180));
    m_area->setCurrentModule(QStringLiteral("Pen"));
    QTest::mouseMove(m_surface, QPoint(600, 150));
    QTest::mousePress(m_surface, Qt::LeftButton, Qt::NoModifier, QPoint(600, 150));
    // 60 moves of 4 pixels across following a sine wave of height 40.
    for (int i = 1; i <= 60; ++i)
        QTest::mouseMove(m_surface, QPoint(600 + 4 * i, int(150 + 40 * std::sin(i / 6.0))));
    QTest::mouseRelease(m_surface, Qt::LeftButton, Qt::NoModifier,
                        QPoint(840, int(150 + 40 * std::sin(10.0))));
    // A text with its pointer, then a marker over the text.
    m_area->setCurrentModule(QStringLiteral("Text"));
    drag(QPoint(150, 450), QPoint(350, 550));
    auto *text = qobject_cast<TextItem *>(m_area->currentItem());
    QVERIFY(text);
    QTRY_VERIFY(text->hasActiveFocus());
    for (const QChar c : QStringLiteral("Look here"))
        QTest::keyClick(m_surface, c.toLatin1());
    QCOMPARE(text->text(), QStringLiteral("Look here"));
    // Unchecked before the colour change, or the text as current item would take the new colour.
    m_area->uncheckAllItem();
    // Position 55 is yellow.
    m_area->setCurrentColor(ColorPalette::colorAt(55));
    m_area->setCurrentModule(QStringLiteral("Marker"));
    const QRectF box = text->geometry();
    const int y = int(box.center().y());
    // Across the text's vertical middle, from 10 before its left edge to 10 past its right edge.
    stroke(QPoint(int(box.left()) - 10, y), QPoint(int(box.right()) + 10, y), 12);
    // Seven commands: the line, two arrows, the pen, two for the text with its pointer, and the
    // marker.
    QCOMPARE(m_area->undoStack()->count(), 7);
    m_area->uncheckAllItem();

    if (!keep.isEmpty()) {
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(keep +
                                                             QStringLiteral("/strokes-scene.png"));
    }
    m_surface->setModifierSource([] { return Qt::ControlModifier; });
    QTest::keyPress(m_surface, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_receiver.requests.last(), QStringLiteral("save"));
    const QImage saved = m_receiver.rendered;
    if (!keep.isEmpty())
        saved.save(keep + QStringLiteral("/strokes-saved.png"));
    const QPoint origin = kSelection.topLeft().toPoint();
    const auto at = [&](int x, int y) { return QColor(saved.pixel(QPoint(x, y) - origin)); };
    // The snapped line runs level at 100; the arrows' tips are filled; the text's pointer
    // ends at the press.
    QCOMPARE(at(250, 100), red);
    QCOMPARE(at(250, 125), kBackground);
    // Points near the tips of the arrows, which ended at (300, 300) and (450, 180), and near the
    // press of the text's pointer at (150, 450).
    QCOMPARE(at(296, 296), red);
    QCOMPARE(at(452, 185), red);
    QCOMPARE(at(155, 455), red);
    // The marker is half yellow over the background, and lets the text show through.
    const QColor marked = at(int(box.left()) - 5, y);
    QVERIFY2(marked != kBackground && marked != ColorPalette::colorAt(55),
             qPrintable(marked.name()));
    int letters = 0;
    // A pixel counts as a letter when its channels differ from the marker-only colour by more than
    // 60 in sum.
    for (int x = int(box.left()); x < int(box.right()); ++x) {
        const QColor c = at(x, y);
        letters += qAbs(c.red() - marked.red()) + qAbs(c.green() - marked.green()) +
                       qAbs(c.blue() - marked.blue()) >
                   60;
    }
    QVERIFY2(letters > 3, qPrintable(QString::number(letters)));
}

// What is copied, saved or uploaded is what the user saw: shapes, an arrow and a text drawn
// before and after a blur, all under a blackout, stack in the output as on the screen.
void TestPainterArea::outputStacksLikeTheScreen()
{
    useCheckerBackground();
    // Drawn before the blur, which lies above it in the stack.
    RectItem *before = drawRect(QStringLiteral("Rect"), QPoint(210, 210), QPoint(260, 250));
    QVERIFY(before);
    m_area->setCurrentModule(QStringLiteral("Arrow"));
    drag(QPoint(215, 285), QPoint(290, 265));
    QVERIFY(typeText(QPoint(280, 215), QStringLiteral("Ab")));
    m_area->uncheckAllItem();
    QVERIFY(drawRect(QStringLiteral("Blur"), QPoint(200, 200), QPoint(339, 309)));
    QVERIFY(drawRect(QStringLiteral("Rect"), QPoint(250, 240), QPoint(310, 295)));
    // The blackout covers everything drawn before it.
    QVERIFY(drawRect(QStringLiteral("Blackout"), QPoint(190, 190), QPoint(349, 319)));
    m_area->uncheckAllItem();

    // The shape drawn first keeps its crisp outline above the blur.
    const QRect selection = m_surface->selectRect();
    const QImage output =
        m_surface->renderRubberRect().toImage().convertToFormat(QImage::Format_RGB32);
    // (235, 210) is on the top edge of the first rectangle (210, 210)-(260, 250).
    const QPoint outline = QPoint(235, 210) - selection.topLeft();
    QCOMPARE(QColor(output.pixel(outline)).name(), m_area->currentColor().name());

    // And the whole blurred, annotated and veiled area equals the screen, allowing for the
    // smoothing of edges (once the blur worker has settled).
    const QRect area(180, 180, 180, 150);
    const QImage cut = output.copy(area.translated(-selection.topLeft()));
    const auto differing = [&] {
        const QImage screen =
            m_surface->grabWindow().copy(area).convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < cut.height(); ++y)
            for (int x = 0; x < cut.width(); ++x) {
                const QColor a(cut.pixel(x, y)), b(screen.pixel(x, y));
                // A pixel counts as differing when any channel differs by more than 48.
                count += qMax(qAbs(a.red() - b.red()),
                              qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue()))) > 48;
            }
        return count;
    };
    QTRY_VERIFY2(differing() < area.width() * area.height() / 100,
                 qPrintable(QString::number(differing())));
}

void TestPainterArea::emptyTextLeavesNothing()
{
    const QRect area(250, 250, 200, 120);
    // The region as rendered before any text.
    const QImage before = m_area->renderRect(area, 1e9, true, false);
    m_area->setCurrentSubstrate(true);
    // An empty string types nothing, leaving an empty text item.
    QVERIFY(typeText(QPoint(300, 300), QString()));
    QVERIFY(m_area->currentSubstrate());
    m_area->uncheckAllItem();
    // On the screen the empty box may still show its backing; the picture has nothing of it.
    QCOMPARE(m_area->renderRect(area, 1e9, true, false), before);
    // Turned off again at the end.
    m_area->setCurrentSubstrate(false);
}

void TestPainterArea::clickOutsideEndsTyping()
{
    TextItem *text = typeText(QPoint(300, 300), QStringLiteral("ab"));
    QVERIFY(text);
    // A click outside the capture's selection, then a letter: it picks its tool.
    click(QPoint(20, 20));
    QVERIFY(!text->isEditing());
    // With the typing ended, R picks Rect instead of adding a letter.
    QTest::keyClick(m_surface, Qt::Key_R);
    QCOMPARE(text->text(), QStringLiteral("ab"));
    QCOMPARE(m_area->currentModuleName(), QStringLiteral("Rect"));
}

// Runs with a full GUI application, since the surface needs a window.
QTEST_MAIN(TestPainterArea)
#include "tst_painterarea.moc"
