/*
 * Drives the annotation toolbar of the capture window's scene with the pointer and checks it
 * against the painter area, the settings and the toolbar's own signals. init opens a fresh window
 * over a single-colour background with colour index 7, width 4 and the fold-out panel open,
 * selects kSelection, and waits until the toolbar and its panel contents are shown; cleanup closes
 * it again. Items are found by object name through the visual tree and hit at their scene centres
 * with QTest mouse events sent to the window. Tests that need other stored settings at start-up,
 * or a second window, call cleanup and build a window again.
 */
#include "capture/surfaceselector.h"
#include "capture/surfacewidget.h"
#include "common/sharetarget.h"
#include "common/zeltoresources.h"
#include "editor/colorpalette.h"
#include "editor/items/abstractgraphitem.h"
#include "editor/zpainterarea.h"
#include "settings/setting.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <functional>

#include "support/capturereceiver.h"

// The annotation toolbar in the capture window's scene, driven with the pointer.
namespace {

// Its 900 by 500 size is the render acceptButton expects, and the shapes drawn from 200, 200 to
// 400, 300 fall inside it.
const QRectF kSelection(100, 100, 900, 500);

// One colour, so no check depends on what lies under the selection.
QImage plainBackground()
{
    QImage image(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
    image.fill(QColor(40, 90, 140));
    return image;
}

} // namespace

// m_area and m_toolBar point into the current window and are valid only between init and cleanup.
class TestToolBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placement_data();
    void placement();
    void placedUnderTheSelection();
    void startTool_data();
    void startTool();
    void toolButtonsChooseAndUnchoose();
    void areaChangesShowOnTheStrip();
    void colorStripClick_data();
    void colorStripClick();
    void colorMarkerDragStaysInRange();
    void widthSliderClick_data();
    void widthSliderClick();
    void widthSliderDragStaysInRange();
    void widthChangeOfAnItemIsUndone();
    void undoAndRedoButtons();
    void colorStripHiddenForBlurAndBlackout();
    void substrateSwitchForText();
    void foldOutPanelIsRemembered();
    void acceptButton();
    void menuItems_data();
    void menuItems();
    void menuOpensUpwardsNearTheBottom();
    void escapeClosesTheMenuFirst();
    void dragHandleMovesTheToolBar();
    void tooltipAfterHovering();
    void captureTipsOnce();
    void zoomSliderRange();

private:
    QQuickItem *child(const char *name) const;
    QPoint centreOf(const char *name) const;
    void click(const QPoint &at);
    void clickChild(const char *name);
    void drag(const QPoint &from, const QPoint &to);
    void drawRect();

    CaptureReceiver m_receiver;
    Setting *m_settings = nullptr;
    QPointer<SurfaceWidget> m_surface;
    ZPainterArea *m_area = nullptr;
    QQuickItem *m_toolBar = nullptr;
};

void TestToolBar::initTestCase()
{
    initZeltoResources();
    m_settings = Setting::instance();
}

void TestToolBar::init()
{
    // Every test starts from these stored values: colour index 7, width 4, panel open.
    m_settings->setValue(QStringLiteral("colorColorLine"), 7);
    m_settings->setValue(QStringLiteral("widthColorLine"), 4);
    m_settings->setValue(QStringLiteral("visibleColorPanel"), 1);
    // startTool stores its own last tool before calling init again, so init leaves that value
    // alone; outside a test currentTestFunction is null and Line is stored.
    if (!QTest::currentTestFunction() || qstrcmp(QTest::currentTestFunction(), "startTool") != 0)
        m_settings->setValue(QStringLiteral("lastGraphTools"), QStringLiteral("Line"));
    m_receiver.requests.clear();
    m_surface = new SurfaceWidget(&m_receiver);
    m_receiver.attach(m_surface);
    // No modifiers, so every click and drag here is a plain one.
    m_surface->setModifierSource([] { return Qt::NoModifier; });
    m_surface->setBackgroundImage(plainBackground());
    m_surface->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_surface));
    m_surface->selector()->setRubberRect(kSelection);
    m_area = m_surface->paintArea();
    // The toolbar is looked up only after a selection has been set.
    m_toolBar = m_surface->rootObject()->findChild<QQuickItem *>(QStringLiteral("toolBar"));
    QVERIFY(m_area);
    QVERIFY(m_toolBar);
    // Waits, since the toolbar may show after the selection is handled.
    QTRY_VERIFY(m_toolBar->isVisible());
    // The fold-out panel opens over 150 ms; its contents show at full height.
    QTRY_VERIFY(child("undoButton")->isVisible());
}

void TestToolBar::cleanup()
{
    // Cleared first because both belong to the window closed next.
    m_area = nullptr;
    m_toolBar = nullptr;
    if (m_surface)
        m_surface->close();
    // Destroys a window scheduled for deletion before the next test builds its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QQuickItem *TestToolBar::child(const char *name) const
{
    // Items a Repeater makes are found through the visual tree only.
    const std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *parent) {
        for (QQuickItem *item : parent->childItems()) {
            if (item->objectName() == QLatin1String(name))
                return item;
            if (QQuickItem *found = find(item))
                return found;
        }
        // Cast so both return statements give the lambda the same return type.
        return static_cast<QQuickItem *>(nullptr);
    };
    QQuickItem *item = find(m_surface->rootObject());
    // A missing name is logged and nullptr returned, so a failed lookup shows in the test output.
    if (!item)
        qWarning("no item named %s", name);
    return item;
}

QPoint TestToolBar::centreOf(const char *name) const
{
    QQuickItem *item = child(name);
    // mapToScene gives the point in the coordinates the window's mouse events use; a missing item
    // gives the null point.
    return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint()
                : QPoint();
}

void TestToolBar::click(const QPoint &at)
{
    // Moving first lets hover-driven items see the pointer before the press.
    QTest::mouseMove(m_surface, at);
    QTest::mouseClick(m_surface, Qt::LeftButton, Qt::NoModifier, at);
}

void TestToolBar::clickChild(const char *name)
{
    click(centreOf(name));
}

void TestToolBar::drag(const QPoint &from, const QPoint &to)
{
    QTest::mouseMove(m_surface, from);
    QTest::mousePress(m_surface, Qt::LeftButton, Qt::NoModifier, from);
    // Four moves in equal steps, the last at to: from 0, 0 to 100, 0 they land at 25, 50, 75 and
    // 100.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(m_surface, from + (to - from) * step / 4);
    QTest::mouseRelease(m_surface, Qt::LeftButton, Qt::NoModifier, to);
}

void TestToolBar::drawRect()
{
    // The drag from 200, 200 to 400, 300 lies inside kSelection, so the new rectangle becomes the
    // area's current item.
    clickChild("toolRect");
    QCOMPARE(m_area->currentModuleName(), QStringLiteral("Rect"));
    drag(QPoint(200, 200), QPoint(400, 300));
    QVERIFY(m_area->currentItem());
}

void TestToolBar::placement_data()
{
    // Each row is a selection and the top-left corner a 790 by 116 toolbar must get on a 1920 by
    // 1080 scene.
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QPoint>("expected");
    // Room below: the right edges line up, 1000 - 790 = 210, and the top sits 11 below the
    // selection, 600 + 11 = 611.
    QTest::newRow("under the bottom-right corner") << QRect(100, 100, 900, 500) << QPoint(210, 611);
    // Right-aligned it would start at 200 - 790, off screen, so it starts at x 10 instead.
    QTest::newRow("small selection at the left edge") << QRect(20, 20, 180, 180) << QPoint(10, 211);
    QTest::newRow("at the right edge") << QRect(1500, 100, 410, 400) << QPoint(1100, 511);
    // Below would end at 1000 + 11 + 116 = 1127, past 1080, so it goes beside the selection on the
    // right, at 900 + 10 = 910.
    QTest::newRow("at the bottom: to the right") << QRect(100, 500, 800, 500) << QPoint(910, 884);
    // The right side has no room, 1900 + 10 + 790 > 1920, so it goes on the left: 1000 - 10 - 790
    // = 200.
    QTest::newRow("at the bottom: to the left") << QRect(1000, 500, 900, 500) << QPoint(200, 884);
    QTest::newRow("at the bottom, no room beside: above")
        << QRect(500, 300, 1000, 700) << QPoint(510, 181);
    // With the whole screen selected it sits inside the bottom-right corner: 1920 - 790 - 10 =
    // 1120 and 1080 - 116 - 10 = 954.
    QTest::newRow("whole screen: bottom-right corner")
        << QRect(0, 0, 1920, 1080) << QPoint(1120, 954);
}

void TestToolBar::placement()
{
    QFETCH(QRect, selection);
    QFETCH(QPoint, expected);
    QCOMPARE(SurfaceSelector::toolBarPosition(selection, QSizeF(790, 116), QSizeF(1920, 1080)),
             expected);
    // On a screen too small for any rule the toolbar still stays inside it.
    const QPoint small =
        SurfaceSelector::toolBarPosition(selection, QSizeF(790, 116), QSizeF(800, 600));
    QVERIFY(small.x() >= 0 && small.x() + 790 <= 800);
    QVERIFY(small.y() >= 0 && small.y() + 116 <= 600);
}

void TestToolBar::placedUnderTheSelection()
{
    // The live scene and toolbar sizes take the place of the fixed ones used in placement.
    const QSizeF scene(m_surface->rootObject()->width(), m_surface->rootObject()->height());
    const QSizeF size(m_toolBar->width(), m_toolBar->height());
    QCOMPARE(m_toolBar->position().toPoint(),
             SurfaceSelector::toolBarPosition(kSelection, size, scene));
    // Closing the fold-out panel changes the height; the toolbar is placed again.
    m_surface->selector()->setRubberRect(QRectF(300, 200, 400, 300));
    QCOMPARE(m_toolBar->position().toPoint(),
             SurfaceSelector::toolBarPosition(QRectF(300, 200, 400, 300), size, scene));
}

void TestToolBar::startTool_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // The value is stored as given; a name without a button, or no name, starts on Line.
    QTest::newRow("nothing stored") << ""
                                    << "Line";
    QTest::newRow("the last tool") << "Blur"
                                   << "Blur";
    QTest::newRow("the panorama tool has no button") << "Ponoram"
                                                     << "Line";
    QTest::newRow("an unknown name") << "Lasso"
                                     << "Line";
}

void TestToolBar::startTool()
{
    // init() has already opened a window; open another with the stored value.
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // Closes the window init opened so the stored value is read by a new one; init leaves
    // lastGraphTools alone for this test.
    cleanup();
    m_settings->setValue(QStringLiteral("lastGraphTools"), stored);
    init();
    QCOMPARE(m_area->currentModuleName(), expected);
    // The area and the strip must agree on the starting tool.
    QCOMPARE(m_toolBar->property("selectedName").toString(), expected);
}

void TestToolBar::toolButtonsChooseAndUnchoose()
{
    QSignalSpy toolClick(m_toolBar, SIGNAL(toolClick(QString, bool)));
    // Button object names are "tool" followed by the area's module name.
    const QStringList tools = {"Move", "Pen",     "Marker",  "Line", "Arrow",   "Text",
                               "Rect", "Ellipse", "Counter", "Blur", "Blackout"};
    for (const QString &tool : tools) {
        const QByteArray name = "tool" + tool.toLatin1();
        clickChild(name.constData());
        QCOMPARE(m_area->currentModuleName(), tool);
        // toolClick carries the tool name and whether it is now checked.
        QCOMPARE(toolClick.last(), QVariantList({tool, true}));
        QCOMPARE(child(name.constData())->property("check").toBool(), true);
    }
    // The checked tool clicked again leaves no tool at all.
    clickChild("toolBlackout");
    QCOMPARE(toolClick.last(), QVariantList({QStringLiteral("Blackout"), false}));
    QCOMPARE(m_area->currentModuleName(), QString());
    QCOMPARE(child("toolBlackout")->property("check").toBool(), false);
    // With no tool, a drag inside the selection adds nothing to the undo stack.
    drag(QPoint(200, 200), QPoint(400, 300));
    QCOMPARE(m_area->undoStack()->count(), 0);
}

void TestToolBar::areaChangesShowOnTheStrip()
{
    // Changed from the area's side; the strip follows without a click.
    m_area->setCurrentModule(QStringLiteral("Ellipse"));
    QCOMPARE(m_toolBar->property("selectedName").toString(), QStringLiteral("Ellipse"));
    QVERIFY(child("toolEllipse")->property("check").toBool());
    QVERIFY(!child("toolLine")->property("check").toBool());
    // With a shape drawn, Space switches the area to moving and back; the strip follows.
    drawRect();
    // Space needs a drawn shape, which drawRect just made; the second Space returns to Rect, the
    // tool drawRect chose, not the Ellipse set earlier.
    QTest::keyClick(m_surface, Qt::Key_Space);
    QCOMPARE(m_toolBar->property("selectedName").toString(), QStringLiteral("Move"));
    QVERIFY(child("toolMove")->property("check").toBool());
    QTest::keyClick(m_surface, Qt::Key_Space);
    QCOMPARE(m_toolBar->property("selectedName").toString(), QStringLiteral("Rect"));
}

void TestToolBar::colorStripClick_data()
{
    // at is an x inside the strip, index the colour index it gives.
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("index");
    // Columns 0 to 5 give -1; from 6 on the index is x - 5, so 6 gives 1 and 100 gives 95.
    QTest::newRow("left end: white") << 0 << -1;
    QTest::newRow("last white column") << 5 << -1;
    QTest::newRow("first colour") << 6 << 1;
    QTest::newRow("middle") << 100 << 95;
    // 331 - 5 would be 326, but a click stops at 325, as does the right end.
    QTest::newRow("just before the end") << 331 << 325;
    QTest::newRow("right end: black") << 339 << 325;
}

void TestToolBar::colorStripClick()
{
    QFETCH(int, at);
    QFETCH(int, index);
    QQuickItem *strip = child("colorStrip");
    // First out of the way of the marker, which takes clicks on itself.
    click(strip->mapToScene(QPointF(200, strip->height() / 2)).toPoint());
    QCOMPARE(m_area->currentColorX(), 195);
    QSignalSpy moved(m_toolBar, SIGNAL(changeColorLineX(int)));
    QSignalSpy finished(m_toolBar, SIGNAL(changeColorLineXEnd(int, int)));
    click(strip->mapToScene(QPointF(at, strip->height() / 2)).toPoint());

    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.last().at(0).toInt(), index);
    QCOMPARE(finished.count(), 1);
    // The end signal carries the new index and the one before the click.
    QCOMPARE(finished.last(), QVariantList({index, 195}));
    QCOMPARE(m_area->currentColorX(), index);
    QCOMPARE(m_area->currentColor(), ColorPalette::colorAt(index));
    QCOMPARE(m_settings->getValue(QStringLiteral("colorColorLine")).toInt(), index);
    // The marker's x is the index itself.
    QCOMPARE(child("colorMarker")->x(), qreal(index));
}

void TestToolBar::colorMarkerDragStaysInRange()
{
    QSignalSpy moved(m_toolBar, SIGNAL(changeColorLineX(int)));
    QSignalSpy finished(m_toolBar, SIGNAL(changeColorLineXEnd(int, int)));
    const QPoint marker = centreOf("colorMarker");

    // 300 to the left is far past the strip's start; the marker stops at -2, below the -1 a click
    // gives.
    drag(marker, marker + QPoint(-300, 0));
    QCOMPARE(m_area->currentColorX(), -2);
    QCOMPARE(finished.count(), 1);
    // Reported as the new index -2 after the previous 7 from init.
    QCOMPARE(finished.last(), QVariantList({-2, 7}));

    // Every step of the way reports the colour under the marker.
    moved.clear();
    const QPoint left = centreOf("colorMarker");
    drag(left, left + QPoint(600, 0));
    // The far right stops at 326, one past the 325 a click can reach.
    QCOMPARE(m_area->currentColorX(), 326);
    QCOMPARE(moved.count(), 3);
    // The first step, 150 to the right of -2, reports 148.
    QCOMPARE(moved.at(0).at(0).toInt(), 148);
    QCOMPARE(finished.last(), QVariantList({326, -2}));
    for (const QList<QVariant> &step : qAsConst(moved))
        QVERIFY(step.at(0).toInt() >= -2 && step.at(0).toInt() <= 326);

    // A press and release without moving changes nothing and records nothing.
    click(centreOf("colorMarker"));
    // The click adds no end signal, so the count stays at the two drags.
    QCOMPARE(finished.count(), 2);
}

void TestToolBar::widthSliderClick_data()
{
    // at is an x inside the slider, value the width it gives.
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("value");
    // The ends give 2 and 24, the range the knob covers.
    QTest::newRow("left end") << 0 << 2;
    QTest::newRow("middle") << 50 << 12;
    QTest::newRow("right end") << 104 << 24;
}

void TestToolBar::widthSliderClick()
{
    QFETCH(int, at);
    QFETCH(int, value);
    QSignalSpy changed(m_toolBar, SIGNAL(changeWidthLineValue(int)));
    QSignalSpy finished(m_toolBar, SIGNAL(changeWidthLineValueEnd(int, int)));
    QQuickItem *slider = child("widthSlider");
    // Starts at 4 from init.
    QCOMPARE(slider->property("value").toInt(), 4);
    click(slider->mapToScene(QPointF(at, 10)).toPoint());

    QCOMPARE(slider->property("value").toInt(), value);
    QCOMPARE(m_area->currentLineWidth(), value);
    QCOMPARE(changed.last().at(0).toInt(), value);
    QCOMPARE(finished.count(), 1);
    // The end signal carries the new width and the previous 4.
    QCOMPARE(finished.last(), QVariantList({value, 4}));
    // The tool remembers its width.
    QCOMPARE(m_settings->getValue(QStringLiteral("widthColorLine")).toInt(), value);
}

void TestToolBar::widthSliderDragStaysInRange()
{
    QSignalSpy finished(m_toolBar, SIGNAL(changeWidthLineValueEnd(int, int)));
    const QPoint knob = centreOf("sliderKnob");
    drag(knob, knob + QPoint(400, 0));
    // 400 to the right is past the end, so the width stops at 24.
    QCOMPARE(m_area->currentLineWidth(), 24);
    QCOMPARE(finished.last(), QVariantList({24, 4}));
    const QPoint right = centreOf("sliderKnob");
    drag(right, right + QPoint(-400, 0));
    QCOMPARE(m_area->currentLineWidth(), 2);
    QCOMPARE(finished.last(), QVariantList({2, 24}));
    // Widths the knob cannot reach still arrive from the area.
    m_area->setCurrentLineWidth(26);
    QCOMPARE(child("widthSlider")->property("value").toInt(), 26);
}

void TestToolBar::widthChangeOfAnItemIsUndone()
{
    // With the rectangle still current, the slider changes that item.
    drawRect();
    AbstractGraphItem *item = m_area->currentItem();
    const int steps = m_area->undoStack()->count();
    QQuickItem *slider = child("widthSlider");
    // 50 pixels in gives 12, as in widthSliderClick.
    click(slider->mapToScene(QPointF(50, 10)).toPoint());
    QCOMPARE(item->lineWidth(), 12);
    // The width change is one undo step of its own, so a single undo brings the item back to 4.
    QCOMPARE(m_area->undoStack()->count(), steps + 1);
    clickChild("undoButton");
    QCOMPARE(item->lineWidth(), 4);
}

void TestToolBar::undoAndRedoButtons()
{
    // Nothing to undo or redo on a fresh window.
    QVERIFY(!child("undoButton")->isEnabled());
    QVERIFY(!child("redoButton")->isEnabled());
    drawRect();
    AbstractGraphItem *item = m_area->currentItem();
    QVERIFY(child("undoButton")->isEnabled());

    clickChild("undoButton");
    // Undoing the new shape hides it, and with the stack back at its start undo is disabled again.
    QVERIFY(!item->isVisible());
    QVERIFY(!child("undoButton")->isEnabled());
    QVERIFY(child("redoButton")->isEnabled());
    clickChild("redoButton");
    QVERIFY(item->isVisible());
    // Redo shows it again and then has nothing left.
    QVERIFY(!child("redoButton")->isEnabled());
}

void TestToolBar::colorStripHiddenForBlurAndBlackout()
{
    for (const char *tool : {"toolBlur", "toolBlackout"}) {
        clickChild(tool);
        QVERIFY2(!child("colorStrip")->isVisible(), tool);
        // Width still applies to these tools, so the slider stays enabled.
        QVERIFY2(child("widthSlider")->isEnabled(), tool);
    }
    clickChild("toolArrow");
    QVERIFY(child("colorStrip")->isVisible());

    // A blur item picked with the move tool hides the strip too.
    clickChild("toolBlur");
    drag(QPoint(200, 200), QPoint(400, 300));
    clickChild("toolMove");
    QVERIFY(m_area->currentItem());
    QVERIFY(!child("colorStrip")->isVisible());
}

void TestToolBar::substrateSwitchForText()
{
    QVERIFY(!child("substrateSwitch")->isVisible());
    clickChild("toolText");
    QVERIFY(child("substrateSwitch")->isVisible());
    const bool before = m_area->currentSubstrate();
    // The switch's first child is the box that takes the click.
    QQuickItem *box = child("substrateSwitch")->childItems().first();
    click(box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint());
    // The click flips the area's value, whichever it was, and the toolbar property follows.
    QCOMPARE(m_area->currentSubstrate(), !before);
    QCOMPARE(m_toolBar->property("currentSubstrate").toBool(), !before);
}

void TestToolBar::foldOutPanelIsRemembered()
{
    QQuickItem *panel = child("dropPanel");
    clickChild("dropPanelButton");
    // The panel shrinks to zero height and hides, and the closed state is stored as 0.
    QTRY_COMPARE(panel->height(), qreal(0));
    QVERIFY(!panel->isVisible());
    QCOMPARE(m_settings->getValue(QStringLiteral("visibleColorPanel")).toInt(), 0);
    // With the panel closed the toolbar is 63 high.
    QCOMPARE(m_toolBar->height(), qreal(63));

    clickChild("dropPanelButton");
    QTRY_COMPARE(panel->height(), qreal(50));
    QCOMPARE(m_settings->getValue(QStringLiteral("visibleColorPanel")).toInt(), 1);

    // The next capture starts with the panel as the user left it. Its toolbar comes with
    // the first selection.
    clickChild("dropPanelButton");
    cleanup();
    // Built without the receiver or a background, since only the panel's height is checked.
    m_surface = new SurfaceWidget(&m_receiver);
    m_surface->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_surface));
    // A new window has no toolbar until a selection is set.
    QVERIFY(!child("toolBar"));
    m_surface->selector()->setRubberRect(kSelection);
    QVERIFY(child("dropPanel"));
    QCOMPARE(child("dropPanel")->height(), qreal(0));
}

void TestToolBar::acceptButton()
{
    clickChild("acceptButton");
    QTRY_VERIFY(!m_receiver.requests.isEmpty());
    QCOMPARE(m_receiver.requests.last(), QStringLiteral("accept"));
    // The accepted render has kSelection's size, 900 by 500.
    QCOMPARE(m_receiver.rendered.size(), kSelection.size().toSize());
}

void TestToolBar::menuItems_data()
{
    // Each row is a menu item's object name and the request it must make; shares are numbered by
    // the ShareTarget values.
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("request");
    QTest::newRow("Public") << QByteArray("menuPublic") << "accept";
    QTest::newRow("Save") << QByteArray("menuSave") << "save";
    QTest::newRow("Copy") << QByteArray("menuCopy") << "copy";
    QTest::newRow("Vkontakte") << QByteArray("menuVk") << QStringLiteral("share %1").arg(ShareVK);
    QTest::newRow("Odnoklassniki")
        << QByteArray("menuOdnoklassniki") << QStringLiteral("share %1").arg(ShareOdnoklassniki);
    QTest::newRow("Facebook") << QByteArray("menuFacebook")
                              << QStringLiteral("share %1").arg(ShareFacebook);
    QTest::newRow("Twitter") << QByteArray("menuTwitter")
                             << QStringLiteral("share %1").arg(ShareTwitter);
}

void TestToolBar::menuItems()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, request);
    QSignalSpy checkMenu(m_toolBar, SIGNAL(checkMenu(bool)));
    QQuickItem *menu = child("acceptMenu");
    // The menu and its mail item start hidden.
    QVERIFY(!menu->isVisible());
    QVERIFY(!child("menuMail")->isVisible());

    clickChild("menuButton");
    // checkMenu reports true on opening and false once an item has been chosen.
    QCOMPARE(checkMenu.last(), QVariantList({true}));
    QVERIFY(m_toolBar->property("showMenu").toBool());
    // Waits until the menu is fully opaque before an item is clicked.
    QTRY_COMPARE(menu->opacity(), 1.0);

    clickChild(item.constData());
    QTRY_VERIFY(!m_receiver.requests.isEmpty());
    QCOMPARE(m_receiver.requests.last(), request);
    QCOMPARE(checkMenu.last(), QVariantList({false}));
    QVERIFY(!m_toolBar->property("showMenu").toBool());
}

void TestToolBar::menuOpensUpwardsNearTheBottom()
{
    QQuickItem *menu = child("acceptMenu");
    clickChild("menuButton");
    // With kSelection there is room below, so the menu opens downwards, its top below the
    // toolbar's.
    QVERIFY(!menu->property("openUpwards").toBool());
    QVERIFY(menu->mapToScene(QPointF(0, 0)).y() > m_toolBar->y());
    clickChild("menuButton");
    QVERIFY(!m_toolBar->property("showMenu").toBool());

    // A selection reaching the bottom puts the toolbar beside it, low on the screen.
    const qreal height = m_surface->rootObject()->height();
    // Ends 10 above the bottom, so the toolbar goes beside the selection, low enough that a
    // downward menu would run past the scene.
    m_surface->selector()->setRubberRect(QRectF(100, height - 300, 500, 290));
    // Confirms that a downward menu would not fit.
    QVERIFY(m_toolBar->y() + m_toolBar->height() + menu->height() > height);
    clickChild("menuButton");
    QVERIFY(menu->property("openUpwards").toBool());
    // The upward menu's bottom stays above the toolbar's top plus 63.
    QVERIFY(menu->mapToScene(QPointF(0, menu->height())).y() < m_toolBar->y() + 63);
}

void TestToolBar::escapeClosesTheMenuFirst()
{
    // Switched off so the second Escape closes the window at once instead of asking.
    m_settings->setValue(QStringLiteral("showCloseSurfaceWindow"), 0);
    // Restores the value when the test returns, also after a failed check.
    const auto restore =
        qScopeGuard([this] { m_settings->setValue(QStringLiteral("showCloseSurfaceWindow"), 1); });
    QSignalSpy closed(m_surface, &SurfaceWidget::closed);
    clickChild("menuButton");
    QVERIFY(m_toolBar->property("showMenu").toBool());
    // The first Escape goes to the open menu only.
    QTest::keyClick(m_surface, Qt::Key_Escape);
    QVERIFY(!m_toolBar->property("showMenu").toBool());
    QTRY_VERIFY(!child("acceptMenu")->isVisible());
    QVERIFY(m_surface->isVisible());
    QCOMPARE(closed.count(), 0);
    // With the menu gone, Escape is the window's again.
    QTest::keyClick(m_surface, Qt::Key_Escape);
    QTRY_VERIFY(closed.count() > 0);
}

void TestToolBar::dragHandleMovesTheToolBar()
{
    const QPointF before = m_toolBar->position();
    const QPoint grip = centreOf("toolBarGrip");
    drag(grip, grip + QPoint(-40, 120));
    // The toolbar moves by exactly the drag.
    QCOMPARE(m_toolBar->position(), before + QPointF(-40, 120));
    QVERIFY(m_toolBar->property("moved").toBool());

    // Once moved by hand, a new selection leaves it where the user put it.
    m_surface->selector()->setRubberRect(QRectF(300, 200, 400, 300));
    QCOMPARE(m_toolBar->position(), before + QPointF(-40, 120));

    // It never leaves the screen.
    const QPoint moved = centreOf("toolBarGrip");
    // A drag far down and to the left is clamped to the scene's left and bottom edges.
    drag(moved, moved + QPoint(-5000, 5000));
    QCOMPARE(m_toolBar->x(), 0.0);
    QCOMPARE(m_toolBar->y() + m_toolBar->height(), m_surface->rootObject()->height());
}

void TestToolBar::tooltipAfterHovering()
{
    QQuickItem *tip = child("surfaceToolTip");
    QVERIFY(!tip->isVisible());
    const QPoint over = centreOf("toolRect");
    QTest::mouseMove(m_surface, over);
    // Shows only after hovering, so up to 3 seconds are allowed.
    QTRY_VERIFY_WITH_TIMEOUT(tip->isVisible(), 3000);
    QCOMPARE(tip->property("text").toString(), QStringLiteral("<b>Tool Rectangle</b>"));
    QCOMPARE(tip->property("subText").toString(),
             QStringLiteral("+ Shift - draw square.\n+ Ctrl - draws a filled."));
    // Above the pointer, its tail at the pointer.
    QCOMPARE(tip->x(), over.x() - 32.0);
    QCOMPARE(tip->y() + tip->height(), over.y() - 1.0);

    // Moving 200 down leaves the button and hides the tip.
    QTest::mouseMove(m_surface, over + QPoint(0, 200));
    QTRY_VERIFY(!tip->isVisible());
}

void TestToolBar::captureTipsOnce()
{
    cleanup();
    // Turned on for this window only; showing the card turns it off at once.
    m_settings->setValue(QStringLiteral("showCaptureTips"), 1);
    m_surface = new SurfaceWidget(&m_receiver);
    m_surface->setBackgroundImage(plainBackground());
    m_surface->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_surface));
    QQuickItem *tips = child("captureTips");
    QVERIFY(tips->isVisible());
    QCOMPARE(m_settings->getValue(QStringLiteral("showCaptureTips")).toInt(), 0);

    // Selecting works right through the card.
    const QPoint inside = tips->mapToScene(QPointF(60, 60)).toPoint();
    drag(inside, inside + QPoint(300, 200));
    // The drag starts on the card and still selects 300 by 200 from where it began.
    QCOMPARE(m_surface->selectRect(), QRect(inside, QSize(300, 200)));
    QVERIFY(tips->isVisible());

    clickChild("captureTipsClose");
    QVERIFY(!tips->isVisible());

    // The next capture goes without.
    cleanup();
    m_surface = new SurfaceWidget(&m_receiver);
    m_surface->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_surface));
    QQuickItem *again = child("captureTips");
    // Either no card item at all or a hidden one passes.
    QVERIFY(!again || !again->isVisible());
}

void TestToolBar::zoomSliderRange()
{
    QQuickView view;
    // Loaded on its own, with settings given as a context property for the component.
    view.rootContext()->setContextProperty(QStringLiteral("settings"), m_settings);
    view.setSource(QUrl(QStringLiteral("qrc:/qml/qml/Components/ZoomSlider.qml")));
    QQuickItem *slider = view.rootObject();
    QVERIFY(slider);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem *knob = slider->findChild<QQuickItem *>(QStringLiteral("zoomKnob"));
    // The knob covers 155 pixels over the 25 to 163 span: 155 / 138 ≈ 1.123 pixels for each step
    // of value.
    const double step = 155.0 / (163 - 25);

    // From outside: 25 to 150 per cent.
    const QList<QPair<int, int>> set = {{100, 100}, {10, 25}, {200, 150}};
    for (const auto &row : set) {
        QMetaObject::invokeMethod(slider, "setValue", Q_ARG(QVariant, row.first));
        QCOMPARE(slider->property("value").toInt(), row.second);
        // At 100 the knob sits at 75 × 1.123 ≈ 84.2.
        QCOMPARE(knob->x(), (row.second - 25) * step);
    }
    // The knob's own travel ends at 149.
    const QPoint at = knob->mapToScene(QPointF(7, 7)).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at);
    for (int dx = 10; dx <= 200; dx += 10)
        QTest::mouseMove(&view, at + QPoint(dx, 0));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at + QPoint(200, 0));
    // The 200-pixel drag stops the knob at 140, which gives 25 + 140 / 1.123 ≈ 149.6, read back as
    // 149.
    QCOMPARE(knob->x(), 140.0);
    QCOMPARE(slider->property("value").toInt(), 149);
}

QTEST_MAIN(TestToolBar)
#include "tst_toolbar.moc"
