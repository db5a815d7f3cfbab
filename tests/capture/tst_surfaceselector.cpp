/*
 * Tests SurfaceSelector, a QML item placed in a small scene over a plain floor and a MouseArea,
 * which it must either take presses from or let them pass to. Each test gets a fresh view from
 * init() and loses it in cleanup(), so every test starts with the selector waiting for its first
 * drawing. The tests drive the selector in three ways: synthetic mouse and key events sent to the
 * window, direct calls to its setters and slots, and QSignalSpy or connected lambdas that record
 * which signals fire, with what values and in what order. Rendering is checked by probing pixels,
 * both in a grab of the window and in an image drawn with paint(), against colors blended from the
 * floor, dimming and guide constants.
 */
#include "capture/surfaceselector.h"

#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A plain floor, a mouse area standing in for the painter area, and the selector over both,
// wired as the capture scene wires it.
const char kScene[] = R"(
import QtQuick 2.15
import ZeltoComponent 1.0
Item {
    width: 400
    height: 300
    Rectangle { anchors.fill: parent; color: "#3080c0" }
    MouseArea {
        objectName: "below"
        property int presses: 0
        anchors.fill: parent
        onPressed: presses++
    }
    SurfaceSelector {
        anchors.fill: parent
        z: 2
        onHeightChanged: checkProperties()
    }
}
)";

// Must match the Rectangle color in kScene, because pixels() fills its painter image with this
// color and compares both renderings against blends built on it.
const QColor kFloor(0x30, 0x80, 0xc0);
// kDimming and kGuide are the translucent colors the probes expect over the floor; only their
// alpha and channels feed over(), never any other meaning.
const QColor kDimming(0x14, 0x15, 0x17, 0x6c);
const QColor kGuide(0xff, 0xff, 0xff, 0x33);

// Source-over blend of a translucent source onto an opaque destination, with an opaque result.
// Example: kGuide has alpha 0x33, so a is 0.2, and over(kGuide, kFloor) gets red 1.0*0.2 +
// (48/255)*0.8, about 0.35, or roughly 89 of 255.
QColor over(const QColor &source, const QColor &destination)
{
    const qreal a = source.alphaF();
    return QColor::fromRgbF(source.redF() * a + destination.redF() * (1 - a),
                            source.greenF() * a + destination.greenF() * (1 - a),
                            source.blueF() * a + destination.blueF() * (1 - a));
}

// The four colors a probed pixel may show: bare floor, floor under the dimming, a guide line over
// the dimming, and a guide line over the bare floor.
enum class Look { Floor, Dimmed, GuideOnDimmed, GuideOnFloor };

// Stacks the layers in the order the selector is expected to paint them: dimming over the floor
// first, then a guide line over whatever is beneath.
QColor expected(Look look)
{
    switch (look) {
    case Look::Floor:
        return kFloor;
    case Look::Dimmed:
        return over(kDimming, kFloor);
    case Look::GuideOnDimmed:
        return over(kGuide, over(kDimming, kFloor));
    case Look::GuideOnFloor:
        return over(kGuide, kFloor);
    }
    // Reached only for a value outside the enum, which gives an invalid color that near() will not
    // match.
    return QColor();
}

// Allows up to 2 per channel so that 8-bit rounding in real compositing still matches the float
// blend. For example, 89 against 91 passes and 89 against 92 fails. Alpha is ignored.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 &&
           qAbs(a.blue() - b.blue()) <= 2;
}

// One pixel check for pixels(): a window position and the Look expected there.
struct Probe
{
    QPoint at;
    Look look;
};

} // namespace

// Both declarations are needed so QTest data columns and QFETCH can hold these types.
Q_DECLARE_METATYPE(Look)
Q_DECLARE_METATYPE(QList<Probe>)

class TestSurfaceSelector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWaiting();
    void drawGesture_data();
    void drawGesture();
    void drawStepSignalsInOrder();
    void spaceMovesDrawing_data();
    void spaceMovesDrawing();
    void resizeFromOutside_data();
    void resizeFromOutside();
    void selectionIsNeverRedrawn();
    void pressInsideReachesBelow();
    void contains_data();
    void contains();
    void expandAndCollapse();
    void setRubberRectNormalizes();
    void fullScreenSelectsOnSize();
    void moveRubber_data();
    void moveRubber();
    void maxSelectSize_data();
    void maxSelectSize();
    void mirroredFromAnotherDisplay();
    void storedProperties();
    void pixels_data();
    void pixels();

private:
    // Window coordinates equal the selector's own coordinates, because the root sits at the
    // content item's origin, the selector fills it, and init() places the frame at (0, 0).
    void press(const QPoint &at) { QTest::mousePress(m_view.get(), Qt::LeftButton, {}, at); }
    void move(const QPoint &at) { QTest::mouseMove(m_view.get(), at); }
    void release(const QPoint &at) { QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, at); }
    // Moves before pressing so that hover handling, such as the cursor shape, sees the start point
    // first. Each step is a separate move event, then the release comes at the last point.
    void drag(const QPoint &from, const QList<QPoint> &steps, const QPoint &to)
    {
        move(from);
        press(from);
        for (const QPoint &step : steps)
            move(step);
        move(to);
        release(to);
    }
    // Sets a finished selection without a gesture; setRubberRectNormalizes shows that this call
    // completes the selection and emits selectComplete.
    void select(const QRectF &rect) { m_selector->setRubberRect(rect); }

    // The root item is owned apart from the view, since it is only given a visual parent.
    // cleanup() deletes it before the view.
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<QQuickItem> m_root;
    // Non-owning pointers into the tree under m_root; they dangle once cleanup() runs, which is
    // why they are reset to null there.
    SurfaceSelector *m_selector = nullptr;
    QQuickItem *m_below = nullptr;
};

void TestSurfaceSelector::initTestCase()
{
    // Registers the type under the import name and version that kScene uses; this has to happen
    // before any scene is compiled, and initTestCase runs before the first init().
    qmlRegisterType<SurfaceSelector>("ZeltoComponent", 1, 0, "SurfaceSelector");
}

void TestSurfaceSelector::init()
{
    m_view = std::make_unique<QQuickView>();
    QQmlComponent component(m_view->engine());
    // Compiles the scene from the string with no base URL; if create() returns null, errorString()
    // carries the reason into the failure message.
    component.setData(kScene, QUrl());
    m_root.reset(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(m_root, qPrintable(component.errorString()));
    m_root->setParentItem(m_view->contentItem());
    m_selector = m_root->findChild<SurfaceSelector *>(QStringLiteral("SurfaceSelector"));
    // "below" is the MouseArea's objectName; its presses property counts the presses that reach
    // it.
    m_below = m_root->findChild<QQuickItem *>(QStringLiteral("below"));
    QVERIFY(m_selector);
    QVERIFY(m_below);
    // The window has the scene's own size, and the expose wait ensures grabWindow() and the mouse
    // events see a laid-out, rendered scene.
    m_view->resize(400, 300);
    m_view->setFramePosition(QPoint(0, 0));
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestSurfaceSelector::cleanup()
{
    m_root.reset();
    m_view.reset();
    m_selector = nullptr;
    m_below = nullptr;
}

// Checks the initial state: waiting for a first drawing, an empty region, and -1 in the screen
// index and both size limits. The cursor is a bitmap when the resource image loads and a cross
// otherwise.
void TestSurfaceSelector::startsWaiting()
{
    QVERIFY(m_selector->firstDraw());
    QVERIFY(!m_selector->isPress());
    QVERIFY(!m_selector->showToolBar());
    QVERIFY(!m_selector->fullScreen());
    QVERIFY(!m_selector->isCompleteSelectRect());
    QCOMPARE(m_selector->rubberRect(), QRectF(0, 0, 0, 0));
    QCOMPARE(m_selector->screenIndex(), -1);
    QCOMPARE(m_selector->maxSelectWidth(), -1);
    QCOMPARE(m_selector->maxSelectHeight(), -1);
    const bool haveImage =
        !QPixmap(QStringLiteral(":/cursor/image/cursor/cross_cursor.png")).isNull();
    QCOMPARE(m_selector->cursor().shape(), haveImage ? Qt::BitmapCursor : Qt::CrossCursor);

    // The crosshair follows the pointer until a selection is drawn.
    QSignalSpy gx(m_selector, &SurfaceSelector::gxChanged);
    QSignalSpy gy(m_selector, &SurfaceSelector::gyChanged);
    move(QPoint(37, 211));
    QCOMPARE(m_selector->gx(), 37);
    QCOMPARE(m_selector->gy(), 211);
    QCOMPARE(gx.count(), 1);
    QCOMPARE(gy.count(), 1);
}

// All four diagonal rows end with the same normalized region (50, 40, 100, 60). "down left"
// detours through (10, 200) to show that only the final point counts. The last two rows end at the
// press point, so the size is zero and nothing is selected.
void TestSurfaceSelector::drawGesture_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QList<QPoint>>("steps");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRectF>("region");
    QTest::addColumn<bool>("selected");

    QTest::newRow("down right") << QPoint(50, 40) << QList<QPoint>{{120, 90}} << QPoint(150, 100)
                                << QRectF(50, 40, 100, 60) << true;
    QTest::newRow("up left") << QPoint(150, 100) << QList<QPoint>{{100, 70}} << QPoint(50, 40)
                             << QRectF(50, 40, 100, 60) << true;
    QTest::newRow("up right") << QPoint(50, 100) << QList<QPoint>{{90, 60}} << QPoint(150, 40)
                              << QRectF(50, 40, 100, 60) << true;
    QTest::newRow("down left") << QPoint(150, 40) << QList<QPoint>{{10, 200}} << QPoint(50, 100)
                               << QRectF(50, 40, 100, 60) << true;
    QTest::newRow("click") << QPoint(80, 80) << QList<QPoint>{} << QPoint(80, 80)
                           << QRectF(80, 80, 0, 0) << false;
    QTest::newRow("back to start") << QPoint(80, 80) << QList<QPoint>{{130, 120}} << QPoint(80, 80)
                                   << QRectF(80, 80, 0, 0) << false;
}

void TestSurfaceSelector::drawGesture()
{
    QFETCH(QPoint, from);
    QFETCH(QList<QPoint>, steps);
    QFETCH(QPoint, to);
    QFETCH(QRectF, region);
    QFETCH(bool, selected);

    // Spies start after init(), so the counts below cover only this gesture.
    QSignalSpy rubber(m_selector, &SurfaceSelector::rubberRectChanged);
    QSignalSpy pressed(m_selector, &SurfaceSelector::isPressChanged);
    QSignalSpy firstDraw(m_selector, &SurfaceSelector::firstDrawChanged);
    QSignalSpy complete(m_selector, &SurfaceSelector::selectComplete);
    QSignalSpy toolBar(m_selector, &SurfaceSelector::showToolBarChanged);

    move(from);
    press(from);
    QVERIFY(m_selector->isPress());
    for (const QPoint &step : steps) {
        move(step);
        // Drawing: the raw region runs from the press to the pointer, whatever the direction.
        QCOMPARE(rubber.last().at(0).toRectF(),
                 QRectF(from, QSizeF(step.x() - from.x(), step.y() - from.y())));
        QVERIFY(m_selector->isPress());
        QVERIFY(m_selector->firstDraw());
        QVERIFY(!m_selector->showToolBar());
    }
    move(to);
    release(to);

    QCOMPARE(m_selector->gx(), to.x());
    QCOMPARE(m_selector->gy(), to.y());
    QVERIFY(!m_selector->isPress());
    // One emission on press (true) and one on release (false).
    QCOMPARE(pressed.count(), 2);
    QCOMPARE(pressed.at(0).at(0).toBool(), true);
    QCOMPARE(pressed.at(1).at(0).toBool(), false);
    // firstDrawChanged fires once on release in both cases, carrying true when nothing was
    // selected, so it is emitted even when the value ends where it began.
    QCOMPARE(firstDraw.count(), 1);
    QCOMPARE(firstDraw.last().at(0).toBool(), !selected);
    QCOMPARE(m_selector->firstDraw(), !selected);
    QCOMPARE(m_selector->isCompleteSelectRect(), selected);
    QCOMPARE(complete.count(), selected ? 1 : 0);
    QCOMPARE(m_selector->showToolBar(), selected);
    QCOMPARE(toolBar.count(), selected ? 1 : 0);

    if (selected) {
        QCOMPARE(m_selector->rubberRect(), region);
        // The last region reported is the normalized one, whichever way the drag went.
        QCOMPARE(rubber.last().at(0).toRectF(), region);
        // Right and bottom are left plus width and top plus height; for "down right" that gives 50
        // + 100 = 150 and 40 + 60 = 100.
        QCOMPARE(m_selector->rubberRectLeft(), int(region.left()));
        QCOMPARE(m_selector->rubberRectTop(), int(region.top()));
        QCOMPARE(m_selector->rubberRectRight(), int(region.left() + region.width()));
        QCOMPARE(m_selector->rubberRectBottom(), int(region.top() + region.height()));
    } else {
        // Only the size is checked, because the zero-size region stays where the press put it.
        QCOMPARE(m_selector->rubberRect().size(), QSizeF(0, 0));
        // Still waiting: the crosshair follows the pointer again.
        move(QPoint(201, 202));
        QCOMPARE(m_selector->gx(), 201);
    }
}

// One move while drawing must emit eight signals in a fixed order. gRect and the edge signals
// carry raw values: a press at (100, 100) and a move to (60, 130) give width -40, left 100 and
// right 60, while the getters return the normalized 60 and 100.
void TestSurfaceSelector::drawStepSignalsInOrder()
{
    QStringList order;
    // Returns a slot that records one name; each connection appends to the same list, so the list
    // holds the emission order.
    auto note = [&order](const char *name) {
        return [&order, name] { order << QString::fromLatin1(name); };
    };
    connect(m_selector, &SurfaceSelector::gxChanged, this, note("gx"));
    connect(m_selector, &SurfaceSelector::gyChanged, this, note("gy"));
    connect(m_selector, &SurfaceSelector::gRectChanged, this, note("gRect"));
    connect(m_selector, &SurfaceSelector::rubberRectChanged, this, note("rubberRect"));
    connect(m_selector, &SurfaceSelector::rubberRectLeftChanged, this, note("left"));
    connect(m_selector, &SurfaceSelector::rubberRectRightChanged, this, note("right"));
    connect(m_selector, &SurfaceSelector::rubberRectTopChanged, this, note("top"));
    connect(m_selector, &SurfaceSelector::rubberRectBottomChanged, this, note("bottom"));
    QSignalSpy gRect(m_selector, &SurfaceSelector::gRectChanged);
    QSignalSpy left(m_selector, &SurfaceSelector::rubberRectLeftChanged);
    QSignalSpy right(m_selector, &SurfaceSelector::rubberRectRightChanged);
    QSignalSpy top(m_selector, &SurfaceSelector::rubberRectTopChanged);
    QSignalSpy bottom(m_selector, &SurfaceSelector::rubberRectBottomChanged);

    move(QPoint(100, 100));
    press(QPoint(100, 100));
    // Cleared after the press, so only the signals of the single move are compared.
    order.clear();
    move(QPoint(60, 130));

    QCOMPARE(order,
             (QStringList{"gx", "gy", "gRect", "rubberRect", "left", "right", "top", "bottom"}));
    // The other displays mirror the raw region being drawn.
    QCOMPARE(gRect.last().at(0).toRectF(), QRectF(100, 100, -40, 30));
    QCOMPARE(left.last().at(0).toInt(), 100);
    QCOMPARE(right.last().at(0).toInt(), 60);
    QCOMPARE(top.last().at(0).toInt(), 100);
    QCOMPARE(bottom.last().at(0).toInt(), 130);
    // The properties read the normalized region.
    QCOMPARE(m_selector->rubberRectLeft(), 60);
    QCOMPARE(m_selector->rubberRectRight(), 100);
    // Ends the gesture so the selector is not left mid-press.
    release(QPoint(60, 130));
}

// Both rows must give the same rectangles, whether the move mode is switched by the setter or by
// Space key events.
void TestSurfaceSelector::spaceMovesDrawing_data()
{
    QTest::addColumn<bool>("throughKeys");
    QTest::newRow("window calls setMoveSelector") << false;
    QTest::newRow("Space on the item") << true;
}

void TestSurfaceSelector::spaceMovesDrawing()
{
    QFETCH(bool, throughKeys);
    // Keys go to the item itself: activating the window would take the keyboard focus from
    // tests that type through the X server.
    auto key = [this](QEvent::Type type, bool autoRepeat) {
        // sendEvent delivers the event synchronously; checking isAccepted afterward confirms that
        // the selector handled the Space key itself.
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
        QCoreApplication::sendEvent(m_selector, &event);
        QVERIFY(event.isAccepted());
    };
    // Starts or ends the move mode through the path chosen by the data row.
    auto hold = [&](bool down) {
        if (!throughKeys)
            m_selector->setMoveSelector(down);
        else
            key(down ? QEvent::KeyPress : QEvent::KeyRelease, false);
    };

    move(QPoint(50, 50));
    press(QPoint(50, 50));
    move(QPoint(100, 90));
    QCOMPARE(m_selector->rubberRect(), QRectF(50, 50, 50, 40));

    // While held, the region keeps its size and shifts by the pointer's travel. The move from
    // (100, 90) to (200, 150) adds (100, 60), and the anchor (50, 50) becomes (150, 110).
    hold(true);
    move(QPoint(200, 150));
    // The size stays; the corner under the pointer follows it.
    QCOMPARE(m_selector->rubberRect(), QRectF(150, 110, 50, 40));
    if (throughKeys) {
        // A held key repeats as release and press pairs; they do not end the move.
        key(QEvent::KeyRelease, true);
        key(QEvent::KeyPress, true);
    }
    // This step shifts by another (20, 10), giving (170, 120); it shows that the repeated key pair
    // left the move mode on.
    move(QPoint(220, 160));
    QCOMPARE(m_selector->rubberRect(), QRectF(170, 120, 50, 40));

    hold(false);
    // After the key is released, the size is again the pointer minus the anchor: 260 - 170 = 90
    // and 170 - 120 = 50.
    move(QPoint(260, 170));
    // Drawing goes on from the moved anchor.
    QCOMPARE(m_selector->rubberRect(), QRectF(170, 120, 90, 50));
    release(QPoint(260, 170));
    QCOMPARE(m_selector->rubberRect(), QRectF(170, 120, 90, 50));
    QVERIFY(m_selector->isCompleteSelectRect());
}

// The grip point's position relative to the selection picks the edge or corner to move and the
// hover cursor. Points in the region's horizontal span pick top or bottom, and only the y travel
// counts. Points in its vertical span, edges included, pick left or right. "far corner" moves
// right to 250 - 60 = 190 and bottom to 180 - 70 = 110. "left past the right" moves left to 300,
// past 250, and normalizes to 250..300.
void TestSurfaceSelector::resizeFromOutside_data()
{
    QTest::addColumn<QPoint>("grip");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QPoint>("travel");
    QTest::addColumn<QRectF>("region");

    // The selection is (100, 80) to (250, 180).
    QTest::newRow("top") << QPoint(170, 40) << int(Qt::SizeVerCursor) << QPoint(13, -20)
                         << QRectF(100, 60, 150, 120);
    QTest::newRow("bottom") << QPoint(170, 250) << int(Qt::SizeVerCursor) << QPoint(-5, 15)
                            << QRectF(100, 80, 150, 115);
    QTest::newRow("left") << QPoint(40, 130) << int(Qt::SizeHorCursor) << QPoint(-30, 7)
                          << QRectF(70, 80, 180, 100);
    QTest::newRow("right") << QPoint(300, 130) << int(Qt::SizeHorCursor) << QPoint(20, -9)
                           << QRectF(100, 80, 170, 100);
    QTest::newRow("top left") << QPoint(40, 40) << int(Qt::SizeFDiagCursor) << QPoint(-10, -12)
                              << QRectF(90, 68, 160, 112);
    QTest::newRow("top right") << QPoint(300, 40) << int(Qt::SizeBDiagCursor) << QPoint(10, -12)
                               << QRectF(100, 68, 160, 112);
    QTest::newRow("bottom left") << QPoint(40, 250) << int(Qt::SizeBDiagCursor) << QPoint(-10, 12)
                                 << QRectF(90, 80, 160, 112);
    QTest::newRow("bottom right") << QPoint(300, 250) << int(Qt::SizeFDiagCursor) << QPoint(10, 12)
                                  << QRectF(100, 80, 160, 112);
    QTest::newRow("far corner") << QPoint(395, 295) << int(Qt::SizeFDiagCursor) << QPoint(-60, -70)
                                << QRectF(100, 80, 90, 30);
    QTest::newRow("edge just outside")
        << QPoint(251, 180) << int(Qt::SizeHorCursor) << QPoint(-1, 0) << QRectF(100, 80, 149, 100);
    QTest::newRow("left past the right")
        << QPoint(40, 130) << int(Qt::SizeHorCursor) << QPoint(200, 0) << QRectF(250, 80, 50, 100);
    QTest::newRow("top past the bottom")
        << QPoint(170, 40) << int(Qt::SizeVerCursor) << QPoint(0, 160) << QRectF(100, 180, 150, 60);
}

void TestSurfaceSelector::resizeFromOutside()
{
    QFETCH(QPoint, grip);
    QFETCH(int, cursor);
    QFETCH(QPoint, travel);
    QFETCH(QRectF, region);

    select(QRectF(100, 80, 150, 100));
    QSignalSpy complete(m_selector, &SurfaceSelector::selectComplete);

    move(grip);
    // The cursor is read after hovering and before the press, so it reflects the grip that was
    // picked.
    QCOMPARE(int(m_selector->cursor().shape()), cursor);

    press(grip);
    QVERIFY(m_selector->isPress());
    QVERIFY(!m_selector->firstDraw());
    // Two steps: each moves the edges by the travel since the previous one.
    move(grip + travel / 2);
    move(grip + travel);
    release(grip + travel);

    QCOMPARE(m_selector->rubberRect(), region);
    QVERIFY(!m_selector->isPress());
    QVERIFY(m_selector->isCompleteSelectRect());
    QCOMPARE(complete.count(), 1);
}

// Once a selection exists, a new region is not drawn. Dragging from (300, 130), right of it, picks
// the right edge, so an x travel of 20 sets right to 270 and the y travel is ignored.
void TestSurfaceSelector::selectionIsNeverRedrawn()
{
    select(QRectF(100, 80, 150, 100));
    // A drag that would draw a new region elsewhere resizes the existing one.
    drag(QPoint(300, 130), {{310, 60}}, QPoint(320, 20));
    QCOMPARE(m_selector->rubberRect(), QRectF(100, 80, 170, 100));

    // A click outside leaves the selection as it is.
    QSignalSpy complete(m_selector, &SurfaceSelector::selectComplete);
    drag(QPoint(10, 10), {}, QPoint(10, 10));
    QCOMPARE(m_selector->rubberRect(), QRectF(100, 80, 170, 100));
    QVERIFY(m_selector->isCompleteSelectRect());
    QCOMPARE(complete.count(), 1);
}

// A press inside the selection must fall through to the MouseArea, so the selector does not change
// isPress. A press outside is taken by the selector (two isPress changes) and never reaches the
// MouseArea.
void TestSurfaceSelector::pressInsideReachesBelow()
{
    select(QRectF(100, 80, 150, 100));
    QSignalSpy pressed(m_selector, &SurfaceSelector::isPressChanged);

    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(150, 120));
    QCOMPARE(m_below->property("presses").toInt(), 1);
    QCOMPARE(pressed.count(), 0);

    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(m_below->property("presses").toInt(), 1);
    QCOMPARE(pressed.count(), 2);
    QCOMPARE(m_selector->rubberRect(), QRectF(100, 80, 150, 100));
}

// While waiting, the selector takes every point. With a selection, it takes only points inside the
// item but outside the region. Edges count as inside the region, and points beyond the item are
// not taken.
void TestSurfaceSelector::contains_data()
{
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("taken");

    // A null rectangle marks a waiting row, for which contains() skips select().
    const QRectF none;
    const QRectF region(100, 80, 150, 100);
    QTest::newRow("waiting, anywhere") << none << QPointF(200, 150) << true;
    QTest::newRow("waiting, corner") << none << QPointF(0, 0) << true;
    QTest::newRow("inside") << region << QPointF(150, 120) << false;
    QTest::newRow("top-left edge") << region << QPointF(100, 80) << false;
    QTest::newRow("bottom-right edge") << region << QPointF(250, 180) << false;
    QTest::newRow("left of it") << region << QPointF(99, 120) << true;
    QTest::newRow("right of it") << region << QPointF(251, 120) << true;
    QTest::newRow("below it") << region << QPointF(150, 181) << true;
    QTest::newRow("beyond the item") << region << QPointF(-1, 10) << false;
}

void TestSurfaceSelector::contains()
{
    QFETCH(QRectF, selection);
    QFETCH(QPointF, point);
    QFETCH(bool, taken);
    if (!selection.isNull())
        select(selection);
    QCOMPARE(m_selector->contains(point), taken);
}

// expandToFullScreen during a press fills the item at once but holds selectComplete until the
// release. collapseFromFullScreen then returns to waiting with one firstDraw, one showToolBar and
// one rubberRect emission.
void TestSurfaceSelector::expandAndCollapse()
{
    QSignalSpy complete(m_selector, &SurfaceSelector::selectComplete);
    // The window expands on a double click; the release of that click completes it.
    move(QPoint(50, 50));
    press(QPoint(50, 50));
    m_selector->expandToFullScreen();
    QCOMPARE(m_selector->rubberRect(), QRectF(0, 0, 400, 300));
    QCOMPARE(complete.count(), 0);
    release(QPoint(50, 50));
    QCOMPARE(complete.count(), 1);
    QVERIFY(m_selector->showToolBar());
    QVERIFY(m_selector->isCompleteSelectRect());

    QSignalSpy firstDraw(m_selector, &SurfaceSelector::firstDrawChanged);
    QSignalSpy toolBar(m_selector, &SurfaceSelector::showToolBarChanged);
    QSignalSpy rubber(m_selector, &SurfaceSelector::rubberRectChanged);
    m_selector->collapseFromFullScreen();
    QCOMPARE(firstDraw.count(), 1);
    QCOMPARE(firstDraw.last().at(0).toBool(), true);
    QCOMPARE(toolBar.count(), 1);
    QCOMPARE(toolBar.last().at(0).toBool(), false);
    QCOMPARE(rubber.count(), 1);
    QCOMPARE(m_selector->rubberRect(), QRectF(0, 0, 0, 0));
    QVERIFY(!m_selector->isCompleteSelectRect());

    // Waiting again: every press is taken and a new selection can be drawn.
    QVERIFY(m_selector->contains(QPointF(200, 150)));
    drag(QPoint(10, 20), {{30, 30}}, QPoint(60, 70));
    QCOMPARE(m_selector->rubberRect(), QRectF(10, 20, 50, 50));
}

// A negative width or height is normalized: (200, 150, -100, -50) covers 100..200 by 100..150,
// which is (100, 100, 100, 50). A single call also completes the selection.
void TestSurfaceSelector::setRubberRectNormalizes()
{
    QSignalSpy complete(m_selector, &SurfaceSelector::selectComplete);
    QSignalSpy toolBar(m_selector, &SurfaceSelector::showToolBarChanged);
    QSignalSpy firstDraw(m_selector, &SurfaceSelector::firstDrawChanged);
    m_selector->setRubberRect(QRectF(200, 150, -100, -50));
    QCOMPARE(m_selector->rubberRect(), QRectF(100, 100, 100, 50));
    QCOMPARE(complete.count(), 1);
    QCOMPARE(toolBar.count(), 1);
    QCOMPARE(firstDraw.count(), 1);
    QCOMPARE(firstDraw.last().at(0).toBool(), false);
    QVERIFY(!m_selector->isPress());
    QVERIFY(m_selector->isCompleteSelectRect());
}

// checkProperties with full screen off leaves the region empty. The second setFullScreen(true)
// repeats the value, so it emits nothing.
void TestSurfaceSelector::fullScreenSelectsOnSize()
{
    QSignalSpy full(m_selector, &SurfaceSelector::fullScreenChanged);
    m_selector->checkProperties();
    QCOMPARE(m_selector->rubberRect(), QRectF(0, 0, 0, 0));

    // The item is sized already: full-screen mode selects at once.
    QSignalSpy complete(m_selector, &SurfaceSelector::selectComplete);
    m_selector->setFullScreen(true);
    m_selector->setFullScreen(true);
    QCOMPARE(full.count(), 1);
    QCOMPARE(m_selector->rubberRect(), QRectF(0, 0, m_selector->width(), m_selector->height()));
    QVERIFY(!m_selector->firstDraw());

    // The scene calls checkProperties when the height changes; the selection follows.
    m_root->setHeight(280);
    QCOMPARE(m_selector->rubberRect(), QRectF(0, 0, 400, 280));
    QVERIFY(!m_selector->firstDraw());
    QVERIFY(m_selector->showToolBar());
    QVERIFY(m_selector->isCompleteSelectRect());
    QCOMPARE(complete.count(), 0);
}

// moveRubber puts the top-left corner at the given integers and keeps the size. The result is not
// clamped to the item, and fractional sizes are truncated, so 10.7 by 10.2 becomes 10 by 10.
void TestSurfaceSelector::moveRubber_data()
{
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRectF>("region");

    QTest::newRow("inside") << QRectF(100, 80, 150, 100) << QPoint(10, 20)
                            << QRectF(10, 20, 150, 100);
    QTest::newRow("beyond the item")
        << QRectF(100, 80, 150, 100) << QPoint(-30, 250) << QRectF(-30, 250, 150, 100);
    QTest::newRow("fractions truncated")
        << QRectF(0.5, 0.5, 10.7, 10.2) << QPoint(3, 4) << QRectF(3, 4, 10, 10);
}

void TestSurfaceSelector::moveRubber()
{
    QFETCH(QRectF, selection);
    QFETCH(QPoint, to);
    QFETCH(QRectF, region);
    select(selection);
    QSignalSpy rubber(m_selector, &SurfaceSelector::rubberRectChanged);
    m_selector->moveRubber(to.x(), to.y());
    QCOMPARE(m_selector->rubberRect(), region);
    QCOMPARE(rubber.count(), 1);
    QCOMPARE(rubber.last().at(0).toRectF(), region);
}

// The limits are 80 by 50. A drawn region is capped from its anchor: up-left from (200, 200) gives
// 120..200 by 150..200. When resizing, the edge opposite the grip stays fixed. For the top-left
// row, left would reach 55 and top 45, but the caps move them back to 150 - 80 = 70 and 120 - 50 =
// 70.
void TestSurfaceSelector::maxSelectSize_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRectF>("selection"); // a selection to resize, or none to draw one
    QTest::addColumn<QRectF>("region");

    QTest::newRow("drawn down right")
        << QPoint(50, 50) << QPoint(200, 200) << QRectF() << QRectF(50, 50, 80, 50);
    QTest::newRow("drawn up left")
        << QPoint(200, 200) << QPoint(50, 50) << QRectF() << QRectF(120, 150, 80, 50);
    QTest::newRow("within the limits")
        << QPoint(50, 50) << QPoint(90, 60) << QRectF() << QRectF(50, 50, 40, 10);
    QTest::newRow("right edge held back") << QPoint(300, 100) << QPoint(390, 100)
                                          << QRectF(100, 80, 50, 40) << QRectF(100, 80, 80, 40);
    QTest::newRow("top-left corner held back")
        << QPoint(50, 40) << QPoint(5, 5) << QRectF(100, 80, 50, 40) << QRectF(70, 70, 80, 50);
}

void TestSurfaceSelector::maxSelectSize()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRectF, selection);
    QFETCH(QRectF, region);

    QSignalSpy width(m_selector, &SurfaceSelector::maxSelectWidthChanged);
    m_selector->setMaxSelectWidth(80);
    // Repeating the same limit must not emit again.
    m_selector->setMaxSelectWidth(80);
    QCOMPARE(width.count(), 1);
    // Goes through the meta-object, so maxSelectHeight must be a writable property.
    m_selector->setProperty("maxSelectHeight", 50);
    QCOMPARE(m_selector->maxSelectHeight(), 50);

    if (!selection.isNull())
        select(selection);
    drag(from, {}, to);
    QCOMPARE(m_selector->rubberRect(), region);

    // -1 lifts the limits.
    m_selector->setMaxSelectWidth(-1);
    m_selector->setMaxSelectHeight(-1);
    select(QRectF(10, 10, 20, 20));
    // (35, 35) is past the bottom-right corner of (10, 10)..(30, 30), so both edges move by (355,
    // 255), to 385 and 285. With the limits lifted, that gives 375 by 275.
    drag(QPoint(35, 35), {}, QPoint(390, 290));
    QCOMPARE(m_selector->rubberRect(), QRectF(10, 10, 375, 275));
}

// setGRect takes the rectangle on all displays and this display's part of it. It emits rubberRect,
// then the four global edges, then the four local edges, and puts the selector in the drawing
// state. Global 1900..2100 by 100..150 and local 0..100 by 100..150 give the recorded values.
void TestSurfaceSelector::mirroredFromAnotherDisplay()
{
    QStringList order;
    QList<int> values;
    // Returns an int slot that records both the signal's name and its value, so order and values
    // line up index by index.
    auto note = [&](const char *name) {
        return [&order, &values, name](int value) {
            order << QString::fromLatin1(name);
            values << value;
        };
    };
    connect(m_selector, &SurfaceSelector::rubberRectChanged, this,
            [&order] { order << QStringLiteral("rubberRect"); });
    connect(m_selector, &SurfaceSelector::gRubberRectLeftChanged, this, note("gLeft"));
    connect(m_selector, &SurfaceSelector::gRubberRectRightChanged, this, note("gRight"));
    connect(m_selector, &SurfaceSelector::gRubberRectTopChanged, this, note("gTop"));
    connect(m_selector, &SurfaceSelector::gRubberRectBottomChanged, this, note("gBottom"));
    connect(m_selector, &SurfaceSelector::rubberRectLeftChanged, this, note("left"));
    connect(m_selector, &SurfaceSelector::rubberRectRightChanged, this, note("right"));
    connect(m_selector, &SurfaceSelector::rubberRectTopChanged, this, note("top"));
    connect(m_selector, &SurfaceSelector::rubberRectBottomChanged, this, note("bottom"));
    QSignalSpy gRect(m_selector, &SurfaceSelector::gRectChanged);
    QSignalSpy gx(m_selector, &SurfaceSelector::gxChanged);

    // A drag on the display to the left that crosses into this one.
    m_selector->setGRect(QRectF(1900, 100, 200, 50), QRectF(0, 100, 100, 50));
    QCOMPARE(order, (QStringList{"rubberRect", "gLeft", "gRight", "gTop", "gBottom", "left",
                                 "right", "top", "bottom"}));
    QCOMPARE(values, (QList<int>{1900, 2100, 100, 150, 0, 100, 100, 150}));
    // gRectChanged would echo back to the other displays.
    QCOMPARE(gRect.count(), 0);
    QCOMPARE(m_selector->gRect(), QRectF(1900, 100, 200, 50));
    QCOMPARE(m_selector->gRubberRectLeft(), 1900);
    QCOMPARE(m_selector->gRubberRectRight(), 2100);
    QCOMPARE(m_selector->rubberRect(), QRectF(0, 100, 100, 50));
    QVERIFY(m_selector->isPress());
    QVERIFY(m_selector->firstDraw());

    // The crosshair mirrored from the other display moves without a signal.
    m_selector->setX(320);
    m_selector->setY(40);
    QCOMPARE(m_selector->gx(), 320);
    QCOMPARE(m_selector->gy(), 40);
    QCOMPARE(gx.count(), 0);
    const QImage shot = m_view->grabWindow();
    QVERIFY(near(shot.pixelColor(320, 250), expected(Look::GuideOnDimmed)));
    QVERIFY(near(shot.pixelColor(360, 40), expected(Look::GuideOnDimmed)));
    QVERIFY(near(shot.pixelColor(50, 125), expected(Look::Floor)));
    QVERIFY(near(shot.pixelColor(150, 125), expected(Look::Dimmed)));
}

void TestSurfaceSelector::storedProperties()
{
    // Repeating the same index still emits, unlike isShowMagnified below, which emits only on a
    // change.
    QSignalSpy index(m_selector, &SurfaceSelector::screenIndexChanged);
    m_selector->setScreenIndex(1);
    m_selector->setScreenIndex(1);
    QCOMPARE(m_selector->screenIndex(), 1);
    // Emitted in every case, so a rebinding scene always hears it.
    QCOMPARE(index.count(), 2);

    QSignalSpy magnified(m_selector, &SurfaceSelector::isShowMagnifiedChanged);
    m_selector->setIsShowMagnified(true);
    m_selector->setIsShowMagnified(true);
    QVERIFY(m_selector->isShowMagnified());
    QCOMPARE(magnified.count(), 1);
}

// State 0 is waiting, 1 is drawing and 2 is selected; pixels() builds each one. The waiting probes
// at x = 59 and 61 show the crosshair is one pixel wide. In the selected row, (249, 179) is clear
// but the lines at x = 250 and y = 180 lie on dimmed pixels, so the clear area spans 100..249 by
// 80..179, while the left line at x = 100 falls on the floor.
void TestSurfaceSelector::pixels_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<Probe>>("probes");

    // Waiting, pointer at (60, 70): everything dimmed, crosshair through the pointer.
    QTest::newRow("waiting") << 0 << QList<Probe>{{{60, 200}, Look::GuideOnDimmed},
                                                  {{61, 200}, Look::Dimmed},
                                                  {{59, 200}, Look::Dimmed},
                                                  {{300, 70}, Look::GuideOnDimmed},
                                                  {{300, 71}, Look::Dimmed},
                                                  {{200, 150}, Look::Dimmed}};
    // Drawing from (50, 40) to (150, 120): the region clear, the crosshair at the pointer and
    // the start lines along the anchor's edges.
    QTest::newRow("drawing")
        << 1 << QList<Probe>{{{100, 80}, Look::Floor},          {{149, 119}, Look::Floor},
                             {{20, 20}, Look::Dimmed},          {{100, 200}, Look::Dimmed},
                             {{150, 200}, Look::GuideOnDimmed}, {{300, 120}, Look::GuideOnDimmed},
                             {{50, 200}, Look::GuideOnDimmed},  {{50, 80}, Look::GuideOnFloor},
                             {{300, 40}, Look::GuideOnDimmed}};
    // Selected (100, 80, 150, 100): clear inside, dimmed outside, four lines across the item.
    QTest::newRow("selected")
        << 2 << QList<Probe>{{{175, 130}, Look::Floor},        {{101, 81}, Look::Floor},
                             {{249, 179}, Look::Floor},        {{20, 20}, Look::Dimmed},
                             {{20, 290}, Look::Dimmed},        {{380, 130}, Look::Dimmed},
                             {{175, 250}, Look::Dimmed},       {{99, 130}, Look::Dimmed},
                             {{100, 20}, Look::GuideOnDimmed}, {{100, 130}, Look::GuideOnFloor},
                             {{250, 20}, Look::GuideOnDimmed}, {{250, 130}, Look::GuideOnDimmed},
                             {{20, 80}, Look::GuideOnDimmed},  {{20, 180}, Look::GuideOnDimmed},
                             {{175, 180}, Look::GuideOnDimmed}};
}

void TestSurfaceSelector::pixels()
{
    QFETCH(int, state);
    QFETCH(QList<Probe>, probes);

    switch (state) {
    case 0:
        move(QPoint(60, 70));
        break;
    case 1:
        move(QPoint(50, 40));
        press(QPoint(50, 40));
        move(QPoint(150, 120));
        break;
    case 2:
        select(QRectF(100, 80, 150, 100));
        break;
    }
    // What the scene shows, and what paint() draws for a painter over the same floor.
    const QImage shot = m_view->grabWindow();
    QImage painted(400, 300, QImage::Format_RGB32);
    painted.fill(kFloor);
    {
        QPainter painter(&painted);
        m_selector->paint(&painter);
    }
    const std::pair<const char *, QImage> renderings[] = {{"scene", shot}, {"painter", painted}};
    for (const auto &[name, image] : renderings) {
        for (const Probe &probe : probes) {
            const QColor seen = image.pixelColor(probe.at);
            const QColor want = expected(probe.look);
            QVERIFY2(near(seen, want), qPrintable(QStringLiteral("%1 (%2, %3): %4, expected %5")
                                                      .arg(QLatin1String(name))
                                                      .arg(probe.at.x())
                                                      .arg(probe.at.y())
                                                      .arg(seen.name(), want.name())));
        }
    }
    // The drawing row left the button down, so this closes the gesture it started.
    if (state == 1)
        release(QPoint(150, 120));
}

// Creates the application and runs the private slots in declaration order. The moc include is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSurfaceSelector)
#include "tst_surfaceselector.moc"
