/*
 * Drives the capture window, SurfaceWidget, with simulated input and checks what it reports to a
 * CaptureReceiver, which records each request string and the last image it was asked to render.
 * The static helpers integerRect and smallestScreenFor are checked on their own. The other tests
 * open a window through openSurface or build one directly, attach the receiver, and point the
 * window's modifier source at m_modifiers, which tests set to match each simulated key. Settings
 * are shared through the Setting singleton, so init resets the close-question setting, and cleanup
 * closes the window and flushes deferred deletions before the next test. The frozen-desktop test
 * compares real screen pixels against a known pattern window, dimmed the same way the scene dims
 * the desktop.
 */
#include "capture/magnifieritem.h"
#include "capture/surfaceselector.h"
#include "capture/surfacewidget.h"
#include "common/apppaths.h"
#include "common/zeltoresources.h"
#include "editor/colorpalette.h"
#include "editor/zpainterarea.h"
#include "settings/setting.h"
#include "statistics/analyticsevent.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/platform.h"
#include "support/capturereceiver.h"
#include "support/pixelpattern.h"

#include <QRasterWindow>

namespace {

// Frameless, always-on-top window that shows the pattern for its own area, so the desktop under
// that area holds known pixels that the frozen-desktop checks can look up with patternAt at global
// positions.
class PatternWindow : public QRasterWindow
{
public:
    // The image is built once for the whole area and paintEvent only copies it, so every repaint
    // gives the same pixels.
    explicit PatternWindow(const QRect &area) : m_image(patternImage(area))
    {
        // Bypassing the window manager keeps it from adding a frame or moving the window, so the
        // geometry set next is where the pattern lands on screen.
        setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint);
        setGeometry(area);
    }

protected:
    // Drawn at the window's origin because the image already has the window's size and starts at
    // the area's top-left corner.
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image;
};

// A desktop pixel under the dimming, as the scene paints it.
QRgb dimmed(QRgb pixel)
{
    // A 32-bit RGB image has no alpha, so the blended result is opaque like a pixel read back from
    // the screen, and QPainter rounds it as it rounds the real overlay.
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(pixel);
    QPainter(&one).fillRect(0, 0, 1, 1, SurfaceSelector::dimmingColor());
    return one.pixel(0, 0);
}

// Sampled pixels of the screen image (taken from area) that are not the dimmed pattern, give
// or take one step of rounding per channel.
int undimmedPixels(const QImage &image, const QRect &area)
{
    // Counts failures instead of stopping at the first, so a failing comparison shows how much of
    // the area was wrong.
    int wrong = 0;
    // Samples every seventh row and column: for the 320 by 200 area used below that is 46 columns
    // by 29 rows, 1334 pixels.
    for (int y = 0; y < area.height(); y += 7) {
        for (int x = 0; x < area.width(); x += 7) {
            // The pattern is looked up at the global position, while the image is indexed from its
            // own origin because it holds only the grabbed area.
            const QRgb want = dimmed(patternAt(area.x() + x, area.y() + y));
            const QRgb got = image.pixel(x, y);
            // Allows a difference of one per channel for rounding; alpha is not compared.
            if (qAbs(qRed(want) - qRed(got)) > 1 || qAbs(qGreen(want) - qGreen(got)) > 1 ||
                qAbs(qBlue(want) - qBlue(got)) > 1)
                ++wrong;
        }
    }
    return wrong;
}

} // namespace

// Each private slot is a test, run in declaration order; a slot ending in _data supplies the rows
// for the slot of the same name.
class TestSurfaceWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void integerSelection_data();
    void integerSelection();
    void smallestScreen_data();
    void smallestScreen();
    void renderRubberRectMatchesBackground();
    void escapeRules_data();
    void escapeRules();
    void confirmationKeys();
    void copyColourWithoutSelection();
    void commandKeysReachController_data();
    void commandKeysReachController();
    void rightClickAccepts();
    void undoKeysAreReported();
    void doubleClickExpandsAndCollapses();
    void fullScreenSelectsEverything_data();
    void loupeStaysOnScreen_data();
    void loupeStaysOnScreen();
    void fullScreenSelectsEverything();
    void frozenDesktopShowsAtOnce_data();
    void frozenDesktopShowsAtOnce();
    void preparedWindowTakesTheLatestSettings();
    void nothingBehindTheCloseQuestion();

private:
    SurfaceWidget *openSurface(const QImage &background, const QRectF &selection);

    // Lives as long as the fixture, so it outlives every window; init clears what the last window
    // recorded.
    CaptureReceiver m_receiver;
    Setting *m_settings = nullptr;
    // A guarded pointer, so tests can tell whether a window that closed itself has already been
    // deleted.
    QPointer<SurfaceWidget> m_surface;
    // Returned by the lambda each window receives through setModifierSource; tests set it next to
    // each key event with modifiers, so the modifiers the window gets from its source agree with
    // those on the event.
    Qt::KeyboardModifiers m_modifiers;
};

// These two values are set once for the whole run, before any window exists.
void TestSurfaceWidget::initTestCase()
{
    initZeltoResources();
    m_settings = Setting::instance();
    m_settings->setValue(QStringLiteral("qualityImage"), 2);
    m_settings->setValue(QStringLiteral("useSaveScreen"), 0);
}

void TestSurfaceWidget::init()
{
    // Runs before every test row: modifiers back to none, the receiver emptied, and the close
    // question turned back on because escapeRules switches it off for one row.
    m_modifiers = Qt::NoModifier;
    m_receiver.requests.clear();
    m_receiver.rendered = QImage();
    m_settings->setValue(QStringLiteral("showCloseSurfaceWindow"), 1);
}

void TestSurfaceWidget::cleanup()
{
    // A window that closed and was already deleted leaves m_surface null, so only a live one is
    // closed.
    if (m_surface)
        m_surface->close();
    // Delivers pending DeferredDelete events so a window scheduled for deletion is destroyed here
    // rather than inside the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns the window shown and exposed, or nullptr if exposure times out, which each caller checks
// with QVERIFY; with an empty selection the window opens with nothing selected.
SurfaceWidget *TestSurfaceWidget::openSurface(const QImage &background, const QRectF &selection)
{
    m_surface = new SurfaceWidget(&m_receiver);
    m_receiver.attach(m_surface);
    // The lambda captures this, so it reads m_modifiers at the moment the window asks.
    m_surface->setModifierSource([this] { return m_modifiers; });
    // A null image leaves the background as the window set it up itself.
    if (!background.isNull())
        m_surface->setBackgroundImage(background);
    m_surface->show();
    // The selection is only set once the window is exposed.
    if (!QTest::qWaitForWindowExposed(m_surface))
        return nullptr;
    // A default QRectF counts as empty, so tests pass QRectF() for no selection.
    if (!selection.isEmpty()) {
        m_surface->selector()->setRubberRect(selection);
        // The toolbar arrives with the selection and reports the tool it starts on.
        m_receiver.requests.clear();
    }
    return m_surface;
}

void TestSurfaceWidget::integerSelection_data()
{
    // Each row pairs a fractional selection with the pixel rect integerRect must give; the edges
    // are rounded one by one, not the size.
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("whole numbers") << QRectF(10, 20, 30, 40) << QRect(10, 20, 30, 40);
    // 0.5 and 1.5 round up to 1 and 2, and the right and bottom edges 10.5 and 11.5 to 11 and 12,
    // so the size stays 10 by 10.
    QTest::newRow("halves round away from zero") << QRectF(0.5, 1.5, 10, 10) << QRect(1, 2, 10, 10);
    // -0.5 and -1.5 go to -1 and -2, while the right edge 2.5 goes to 3 and the bottom 1.5 to 2,
    // so a 3 by 3 selection covers 4 by 4 pixels.
    QTest::newRow("negative halves")
        << QRectF(-0.5, -1.5, 3, 3) << QRect(QPoint(-1, -2), QPoint(2, 1));
    // Left 2.4 gives 2, top 3.6 gives 4, right 2.4 + 5.2 = 7.6 gives 8 and bottom 3.6 + 4.4 = 8
    // stays 8, so the pixels run from 2 to 7 and 4 to 7: 6 by 4, not 5 by 4.
    QTest::newRow("fractions") << QRectF(2.4, 3.6, 5.2, 4.4) << QRect(QPoint(2, 4), QPoint(7, 7));
    // The default QRectF gives a null rect at the origin.
    QTest::newRow("empty") << QRectF() << QRect(0, 0, 0, 0);
}

void TestSurfaceWidget::integerSelection()
{
    QFETCH(QRectF, selection);
    QFETCH(QRect, pixels);
    QCOMPARE(SurfaceWidget::integerRect(selection), pixels);
}

void TestSurfaceWidget::smallestScreen_data()
{
    QTest::addColumn<QRect>("area");
    // The expected rects sit at the origin even for the screen at x 1920: the result carries the
    // chosen screen's size, not its position.
    QTest::addColumn<QRect>("expected");
    // From x 1800 to 2200 the area overlaps both screens, and the smaller one wins.
    QTest::newRow("spans both: the lower display")
        << QRect(1800, 100, 400, 50) << QRect(0, 0, 1440, 900);
    QTest::newRow("only the tall one") << QRect(100, 100, 10, 10) << QRect(0, 0, 1920, 1080);
    QTest::newRow("only the low one") << QRect(2000, 100, 10, 10) << QRect(0, 0, 1440, 900);
    // An area that overlaps no screen gives a null QRect.
    QTest::newRow("outside every display") << QRect(5000, 5000, 10, 10) << QRect();
}

void TestSurfaceWidget::smallestScreen()
{
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    // Two screens side by side: 1920 by 1080 at the origin and 1440 by 900 starting at x 1920.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1440, 900)};
    QCOMPARE(SurfaceWidget::smallestScreenFor(screens, area), expected);
}

void TestSurfaceWidget::renderRubberRectMatchesBackground()
{
    // The background covers the whole primary screen with the pattern, so any selection can be
    // checked against it.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    SurfaceWidget *surface =
        openSurface(patternImage(QRect(QPoint(0, 0), screen)), QRectF(33.5, 44.4, 120, 70.6));
    QVERIFY(surface);
    const QRect pixels = surface->selectRect();
    // Left 33.5 rounds to 34 and right 153.5 to 154, top 44.4 to 44 and bottom 115 stays 115, so
    // 120 by 71 pixels at 34, 44.
    QCOMPARE(pixels, QRect(34, 44, 120, 71));
    const QImage rendered = surface->renderRubberRect().toImage();
    QCOMPARE(rendered.size(), pixels.size());
    // No mismatches means the render is the background cut at exactly those pixels, with no
    // scaling or shift.
    QCOMPARE(patternMismatches(rendered, pixels), 0);
}

void TestSurfaceWidget::escapeRules_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("asks");
    // Rows cover an empty window, a selection with the question on, and a selection with it off.
    QTest::newRow("no selection closes") << true << QRectF() << true << false;
    QTest::newRow("a selection asks first") << true << QRectF(10, 10, 50, 50) << false << true;
    QTest::newRow("asking switched off closes") << false << QRectF(10, 10, 50, 50) << true << false;
}

void TestSurfaceWidget::escapeRules()
{
    QFETCH(bool, confirm);
    QFETCH(QRectF, selection);
    QFETCH(bool, closes);
    QFETCH(bool, asks);

    m_settings->setValue(QStringLiteral("showCloseSurfaceWindow"), confirm ? 1 : 0);
    SurfaceWidget *surface = openSurface(QImage(), selection);
    QVERIFY(surface);
    // Created after openSurface, so only closings caused by the key below are counted.
    QSignalSpy closed(surface, &SurfaceWidget::closed);
    // Presses only: a closing key may take the window away before its release.
    QTest::keyPress(surface, Qt::Key_Escape);
    QCOMPARE(closed.count(), closes ? 1 : 0);
    // A closed window may be gone already.
    QCOMPARE(m_surface && m_surface->visibleCloseWindow(), asks);
}

void TestSurfaceWidget::confirmationKeys()
{
    // A selection is needed for Escape to ask instead of closing, as escapeRules shows.
    SurfaceWidget *surface = openSurface(QImage(), QRectF(10, 10, 50, 50));
    QVERIFY(surface);
    QSignalSpy closed(surface, &SurfaceWidget::closed);
    QTest::keyClick(surface, Qt::Key_Escape);
    QVERIFY(surface->visibleCloseWindow());

    // While it asks, other keys do nothing: no save request.
    m_modifiers = Qt::ControlModifier;
    // The modifier source is set too, so this is a full Ctrl+S that would save if the question did
    // not hold it back.
    QTest::keyClick(surface, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(m_receiver.requests.isEmpty());
    m_modifiers = Qt::NoModifier;

    // Escape takes the question back; asking again and Return closes.
    QTest::keyClick(surface, Qt::Key_Escape);
    QVERIFY(!surface->visibleCloseWindow());
    QCOMPARE(closed.count(), 0);
    QTest::keyClick(surface, Qt::Key_Escape);
    QVERIFY(surface->visibleCloseWindow());
    // Press only, as in escapeRules: Return closes the window, which may be gone before a release
    // arrives.
    QTest::keyPress(surface, Qt::Key_Return);
    QCOMPARE(closed.count(), 1);
}

void TestSurfaceWidget::copyColourWithoutSelection()
{
    // A single-colour background makes the colour under the pointer the same wherever the pointer
    // lands.
    QImage background(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
    background.fill(QColor(0x12, 0xab, 0xef));
    SurfaceWidget *surface = openSurface(background, QRectF());
    QVERIFY(surface);
    QSignalSpy closed(surface, &SurfaceWidget::closed);
    QTest::mouseMove(surface, QPoint(200, 150));
    // The loupe may take up the new colour after the move is handled, so this waits for it.
    QTRY_COMPARE(surface->magnifier()->currentColor(), QStringLiteral("#12abef"));
    m_modifiers = Qt::ControlModifier;
    QTest::keyPress(surface, Qt::Key_C, Qt::ControlModifier);
    // Without a selection Ctrl+C copies the colour as six hex digits without the leading #, and
    // the window then closes.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12abef"));
    QCOMPARE(closed.count(), 1);
}

void TestSurfaceWidget::commandKeysReachController_data()
{
    // Each row is a key, its modifiers and the request string the receiver must record; shares are
    // recorded as "share" and a number.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("request");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Ctrl+C copies") << int(Qt::Key_C) << ctrl << "copy";
    QTest::newRow("Ctrl+S saves") << int(Qt::Key_S) << ctrl << "save";
    QTest::newRow("Ctrl+Return accepts") << int(Qt::Key_Return) << ctrl << "accept";
    QTest::newRow("Ctrl+Enter accepts") << int(Qt::Key_Enter) << ctrl << "accept";
    QTest::newRow("Ctrl+Shift+F Facebook") << int(Qt::Key_F) << ctrlShift << "share 1";
    QTest::newRow("Ctrl+Shift+O Odnoklassniki") << int(Qt::Key_O) << ctrlShift << "share 2";
    QTest::newRow("Ctrl+Shift+V VK") << int(Qt::Key_V) << ctrlShift << "share 3";
    QTest::newRow("Ctrl+Shift+T Twitter") << int(Qt::Key_T) << ctrlShift << "share 4";
    QTest::newRow("Ctrl+Shift+E mail") << int(Qt::Key_E) << ctrlShift << "share 5";
}

void TestSurfaceWidget::commandKeysReachController()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, request);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Whole-number edges, so the rendered image must be exactly 64 by 32.
    const QRect selection(40, 50, 64, 32);

    // The window asks by signal; what the controller renders then is the selected pixels.
    SurfaceWidget *surface = openSurface(patternImage(QRect(QPoint(0, 0), screen)), selection);
    QVERIFY(surface);
    QSignalSpy closed(surface, &SurfaceWidget::closed);
    m_modifiers = modifiers;
    // Press only, because every command here closes the window.
    QTest::keyPress(surface, Qt::Key(key), modifiers);
    // Exactly one request, since openSurface cleared the toolbar's start-tool report.
    QTRY_COMPARE(m_receiver.requests, QStringList{request});
    QCOMPARE(m_receiver.rendered.size(), selection.size());
    QCOMPARE(patternMismatches(m_receiver.rendered, selection), 0);
    // Each command closes the window once.
    QCOMPARE(closed.count(), 1);
}

void TestSurfaceWidget::rightClickAccepts()
{
    SurfaceWidget *surface = openSurface(QImage(), QRectF());
    QVERIFY(surface);
    // Without a selection a right click is an ordinary click.
    QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
    QVERIFY(m_receiver.requests.isEmpty());
    // The click neither sent a request nor closed the window.
    QVERIFY(m_surface);

    // Set directly rather than through openSurface, so the toolbar's start-tool report stays in
    // the list and is checked below.
    surface->selector()->setRubberRect(QRectF(20, 20, 30, 30));
    // Inside the selection the press reaches the painter area below the selector.
    QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
    // The toolbar arrives with the selection and starts on the line tool (reported as a
    // tool choice); accepting reports the tool in use.
    QCOMPARE(m_receiver.requests,
             QStringList({QStringLiteral("usage 5/1/Line"), QStringLiteral("usage 5/5/Line"),
                          QStringLiteral("accept")}));
    // 30 by 30 at whole-number edges, so the render has exactly the selection's size.
    QCOMPARE(m_receiver.rendered.size(), QSize(30, 30));
}

void TestSurfaceWidget::undoKeysAreReported()
{
    SurfaceWidget *surface = openSurface(QImage(), QRectF(20, 20, 30, 30));
    QVERIFY(surface);
    // The same modifiers go to the source and to the event, first for undo and then, with Shift
    // added, for redo.
    m_modifiers = Qt::ControlModifier;
    QTest::keyPress(surface, Qt::Key_Z, Qt::ControlModifier);
    m_modifiers = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::keyPress(surface, Qt::Key_Z, m_modifiers);
    // Built from the enum values, so the check does not depend on their numbers.
    const QString tool = QString::number(AnalyticsEvent::CategoryTool);
    const QString hotkey = QString::number(AnalyticsEvent::ActionHotkey);
    QCOMPARE(m_receiver.requests,
             (QStringList{QStringLiteral("usage %1/%2/undo").arg(tool, hotkey),
                          QStringLiteral("usage %1/%2/redo").arg(tool, hotkey)}));
}

void TestSurfaceWidget::doubleClickExpandsAndCollapses()
{
    SurfaceWidget *surface = openSurface(QImage(), QRectF());
    QVERIFY(surface);
    SurfaceSelector *selector = surface->selector();
    // Any point works while nothing is selected; 100, 100 also lies inside the full-window
    // selection that follows.
    const QPoint inside(100, 100);
    QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, inside);
    // The first double-click selects the whole window.
    QTRY_COMPARE(selector->rubberRect(), QRectF(0, 0, surface->width(), surface->height()));

    QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, inside);
    // The second collapses it; only the size is checked, not where it collapses to.
    QTRY_COMPARE(selector->rubberRect().size(), QSizeF(0, 0));

    // Any other selection stays as it is.
    selector->setRubberRect(QRectF(10, 10, 40, 40));
    // 300, 300 lies outside the 10 to 50 selection.
    QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QCOMPARE(selector->rubberRect(), QRectF(10, 10, 40, 40));
}

void TestSurfaceWidget::fullScreenSelectsEverything_data()
{
    // Rows cross a prepared window with one that grabs at once, and full-screen mode set before or
    // after the window shows.
    QTest::addColumn<bool>("prepared");
    QTest::addColumn<bool>("beforeShow");
    QTest::newRow("new window, mode set before it shows") << false << true;
    QTest::newRow("new window, mode set once shown") << false << false;
    QTest::newRow("prepared window, mode set before it shows") << true << true;
    QTest::newRow("prepared window, mode set once shown") << true << false;
}

void TestSurfaceWidget::fullScreenSelectsEverything()
{
    QFETCH(bool, prepared);
    QFETCH(bool, beforeShow);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // GrabLater builds the window ahead of its capture; GrabNow grabs while it is built.
    m_surface = new SurfaceWidget(&m_receiver,
                                  prepared ? SurfaceWidget::GrabLater : SurfaceWidget::GrabNow);
    m_receiver.attach(m_surface);
    m_surface->setModifierSource([this] { return m_modifiers; });
    if (prepared)
        QTest::qWait(50); // a prepared window waits in the tray before the capture starts
    // The background is set in every row, so the full-screen copy can be checked against the
    // pattern whatever was grabbed.
    m_surface->setBackgroundImage(patternImage(QRect(QPoint(0, 0), screen.size())));
    if (beforeShow)
        m_surface->setFullscreen(true);
    m_surface->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_surface));
    if (!beforeShow)
        m_surface->setFullscreen(true);

    // Without any drag: everything selected, the toolbar asked for, the loupe gone.
    SurfaceSelector *selector = m_surface->selector();
    // Waits, as the full selection may follow the mode change only after the window handles it.
    QTRY_COMPARE(m_surface->selectRect(), QRect(QPoint(0, 0), screen.size()));
    QVERIFY(selector->showToolBar());
    QVERIFY(!selector->firstDraw());
    // Cleared so the copy below is the only request.
    m_receiver.requests.clear(); // the toolbar's start tool

    // Ctrl+C copies the screen, not the colour under the loupe.
    m_modifiers = Qt::ControlModifier;
    QTest::keyPress(m_surface, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(m_receiver.requests, QStringList{QStringLiteral("copy")});
    // The copy covers the whole screen, and the pattern check confirms it is the background rather
    // than a colour.
    QCOMPARE(m_receiver.rendered.size(), screen.size());
    QCOMPARE(patternMismatches(m_receiver.rendered, QRect(QPoint(0, 0), screen.size())), 0);
}

void TestSurfaceWidget::loupeStaysOnScreen_data()
{
    // Pointer positions as fractions of the screen, and a selection's corner (or none).
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<bool>("selecting");
    QTest::newRow("middle") << QPointF(0.5, 0.5) << false;
    QTest::newRow("right edge") << QPointF(1.0, 0.5) << false;
    QTest::newRow("bottom edge") << QPointF(0.5, 1.0) << false;
    QTest::newRow("left edge") << QPointF(0.0, 0.5) << false;
    QTest::newRow("top edge") << QPointF(0.5, 0.0) << false;
    QTest::newRow("bottom-right corner") << QPointF(1.0, 1.0) << false;
    QTest::newRow("top-right corner") << QPointF(1.0, 0.0) << false;
    QTest::newRow("bottom-left corner") << QPointF(0.0, 1.0) << false;
    QTest::newRow("selection to the right edge") << QPointF(1.0, 0.5) << true;
    QTest::newRow("selection to the bottom-right corner") << QPointF(1.0, 1.0) << true;
    QTest::newRow("selection to the top-right corner") << QPointF(1.0, 0.02) << true;
}

void TestSurfaceWidget::loupeStaysOnScreen()
{
    QFETCH(QPointF, pointer);
    QFETCH(bool, selecting);
    // Turns the loupe on; init does not reset it, so it stays on for later tests.
    m_settings->setValue(QStringLiteral("showMagnifier"), 1);
    SurfaceWidget *surface = openSurface(QImage(), QRectF());
    QVERIFY(surface);
    const QSize size = surface->size();
    // A fraction of 1.0 would land one past the last pixel, so each coordinate is capped at size -
    // 1: on a 1920-wide window x becomes 1919.
    const QPoint at(qMin(int(pointer.x() * size.width()), size.width() - 1),
                    qMin(int(pointer.y() * size.height()), size.height() - 1));
    if (selecting) {
        // A selection being dragged from the middle towards the edge.
        QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, QPoint(size.width() / 3, 40));
        QTest::mouseMove(surface, at);
    } else {
        QTest::mouseMove(surface, at);
    }
    auto *frame = surface->rootObject()->findChild<QQuickItem *>(QStringLiteral("magnifier"));
    QVERIFY(frame);
    QTRY_VERIFY(frame->isVisible());
    // The loupe's box in scene coordinates, from its top-left corner and its size.
    const QRectF box(frame->mapToScene(QPointF(0, 0)), frame->size());
    // On failure the message gives the box as x,y widthxheight.
    QVERIFY2(QRectF(QPointF(0, 0), size).contains(box), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                       .arg(box.x())
                                                                       .arg(box.y())
                                                                       .arg(box.width())
                                                                       .arg(box.height())));
    // Beside the pointer, never over it.
    QVERIFY(!box.contains(at));
    if (selecting)
        QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, at);
}

void TestSurfaceWidget::frozenDesktopShowsAtOnce_data()
{
    QTest::addColumn<bool>("prepared");
    QTest::newRow("grabbed when built") << false;
    QTest::newRow("prepared, grabbed when the capture starts") << true;
}

void TestSurfaceWidget::frozenDesktopShowsAtOnce()
{
    QFETCH(bool, prepared);
    const QRect area(40, 60, 320, 200);
    // The pattern window provides known desktop pixels in area for the capture window to grab.
    PatternWindow pattern(area);
    pattern.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pattern));
    // Gives the pattern window time to reach the screen before anything grabs it.
    QTest::qWait(100);
    // The loupe and the crosshair follow the pointer: out of the way.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(5, 5));

    m_surface = new SurfaceWidget(&m_receiver,
                                  prepared ? SurfaceWidget::GrabLater : SurfaceWidget::GrabNow);
    m_receiver.attach(m_surface);
    // Counts frames the scene has swapped, to tell the grabbed image shown before any frame apart
    // from the scene's own rendering.
    QSignalSpy frames(m_surface, &QQuickWindow::frameSwapped);
    // A prepared window grabs only when told; the other grabbed while it was built, with the
    // pattern already up.
    if (prepared)
        m_surface->grabBackground();
    m_surface->show();
    // Read back before the event loop runs, so before the scene can render a frame: what is
    // on the screen is what the X server drew from the grab.
    const QImage early = grabDesktopArea(area);
    // Had a frame already been swapped, the check below could not tell the grab from the scene.
    QCOMPARE(frames.count(), 0);
    // Every sample must be the pattern under the dimming.
    QCOMPARE(undimmedPixels(early, area), 0);

    // The scene's own frame paints the same pixels over it.
    QVERIFY(QTest::qWaitForWindowExposed(m_surface));
    // Waits for the scene's first frame; the pause after it lets that frame reach the screen.
    QTRY_VERIFY(frames.count() > 0);
    QTest::qWait(100);
    QCOMPARE(undimmedPixels(grabDesktopArea(area), area), 0);
    // And the capture still holds the desktop as it was.
    QCOMPARE(patternMismatches(m_surface->backgroundImage().copy(area), area), 0);
}

// A window made ahead of time (as Zelto prepares the next capture while it waits in the tray)
// draws with what the previous capture chose, not with what was stored when it was made.
void TestSurfaceWidget::preparedWindowTakesTheLatestSettings()
{
    // The settings present when the window is built: colour 7, width 2, no text backing.
    m_settings->setValue(QStringLiteral("colorColorLine"), 7);
    m_settings->setValue(QStringLiteral("widthColorLine"), 2);
    m_settings->setValue(QStringLiteral("substrate"), 0);
    // Built without grabbing, like a window waiting for the next capture.
    m_surface = new SurfaceWidget(&m_receiver, SurfaceWidget::GrabLater);
    m_receiver.attach(m_surface);
    ZPainterArea *area = m_surface->paintArea();
    QVERIFY(area);
    // At construction the area has read the colour stored then.
    QCOMPARE(area->currentColorX(), 7);

    // The capture before this one picked another colour, width and the text backing.
    m_settings->setValue(QStringLiteral("colorColorLine"), 150);
    m_settings->setValue(QStringLiteral("widthColorLine"), 9);
    m_settings->setValue(QStringLiteral("substrate"), 1);

    // Grabbing and showing come after the new values, and the area must then hold them.
    m_surface->grabBackground();
    m_surface->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_surface));
    QCOMPARE(area->currentColorX(), 150);
    // The colour itself is the palette entry at 150, not only the index.
    QCOMPARE(area->currentColor(), ColorPalette::colorAt(150));
    QCOMPARE(area->currentLineWidth(), 9);
    QVERIFY(area->currentSubstrate());

    // The toolbar that comes with the selection shows the same colour.
    m_surface->selector()->setRubberRect(QRectF(100, 100, 300, 200));
    QObject *toolBar = nullptr;
    // Assigns inside the check, hence the double parentheses; it waits until the scene exposes a
    // toolBar property holding the toolbar object.
    QTRY_VERIFY((toolBar = m_surface->rootObject()->property("toolBar").value<QObject *>()));
    QTRY_COMPARE(toolBar->property("colorX").toInt(), 150);
}

void TestSurfaceWidget::nothingBehindTheCloseQuestion()
{
    const QRectF selection(100, 100, 300, 200);
    // The selection makes Escape ask rather than close.
    QVERIFY(openSurface(QImage(), selection));
    QTest::keyClick(m_surface, Qt::Key_Escape);
    QVERIFY(m_surface->visibleCloseWindow());

    // Drags, clicks and a right click behind the question change nothing and accept nothing.
    const QPoint from(600, 500), to(900, 700);
    QTest::mousePress(m_surface, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(m_surface, (from + to) / 2);
    QTest::mouseMove(m_surface, to);
    QTest::mouseRelease(m_surface, Qt::LeftButton, Qt::NoModifier, to);
    QTest::mouseClick(m_surface, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    QTest::mouseDClick(m_surface, Qt::LeftButton, Qt::NoModifier, QPoint(700, 650));
    QCOMPARE(m_surface->selector()->rubberRect(), selection);
    // Nothing was accepted, saved or copied.
    QVERIFY(m_receiver.requests.isEmpty());
    QVERIFY(m_surface->visibleCloseWindow());

    // The question speaks in the interface's sans-serif, upright.
    const auto *question =
        m_surface->rootObject()->findChild<QQuickItem *>(QStringLiteral("closeQuestion"));
    QVERIFY(question);
    const QFont font = question->property("font").value<QFont>();
    QVERIFY(!font.italic());
    // Both sides go through QFontInfo, so the comparison is between families actually resolved on
    // this system, whatever fallback applies.
    QCOMPARE(QFontInfo(font).family(), QFontInfo(QFont(QStringLiteral("Arial"))).family());
}

QTEST_MAIN(TestSurfaceWidget)
#include "tst_surfacewidget.moc"
