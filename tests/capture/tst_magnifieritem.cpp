/*
 * Checks MagnifierItem inside a QQuickView built from kScene. init creates a fresh view and scene
 * for each test and gives the loupe a 100 x 80 background; each pixel's red and green are its x
 * and y, so any colour read identifies its pixel. cleanup tears them down again. Tests move the
 * pointer through the root's px and py, which are bound to gx and gy and call update(); because
 * the read-out happens at a frame, they wait with QTRY or for a swapped frame. Pixel checks grab
 * the window and compare, with a small tolerance, against enlarged, optionally dimmed.
 */
#include "capture/magnifieritem.h"

#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// The loupe wired as the capture scene wires it: gx and gy bound to the pointer, update()
// called whenever either changes. The floor shows through wherever the loupe is transparent.
const char kScene[] = R"(
import QtQuick 2.15
import ZeltoComponent 1.0
Rectangle {
    property int px: 0
    property int py: 0
    width: 200
    height: 120
    color: "#ff00ff"
    onPxChanged: loupe.update()
    onPyChanged: loupe.update()
    MagnifierItem {
        id: loupe
        objectName: "MagnifierItem"
        x: 10
        y: 20
        width: 70
        height: 70
        gx: parent.px
        gy: parent.py
    }
}
)";

// Matches the loupe's x: 10 and y: 20 in kScene; adding a loupe pixel gives window coordinates.
const QPoint kLoupeAt(10, 20);
// The root Rectangle's colour, seen wherever the loupe draws nothing.
const QColor kFloor(0xff, 0x00, 0xff);
const QColor kPatch(0x12, 0xab, 0xef);
// A 5 x 5 patch covering x 40 to 44 and y 30 to 34.
const QRect kPatchArea(40, 30, 5, 5);

// Every pixel of the 100 x 80 background tells where it is; one patch has a known colour.
QRgb backgroundAt(int x, int y)
{
    // x and y fit a colour channel, since they stay below 100 and 80: (70, 60) gives #463c40.
    return kPatchArea.contains(x, y) ? kPatch.rgb() : qRgb(x, y, 0x40);
}

QPixmap background(qreal ratio = 1)
{
    // The ratio is truncated to a whole scale, and each logical pixel becomes a scale x scale
    // block: ratio 2 gives 200 x 160.
    const int scale = int(ratio);
    QImage image(100 * scale, 80 * scale, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, backgroundAt(x / scale, y / scale));
    QPixmap pixmap = QPixmap::fromImage(image);
    // The ratio keeps the logical size at 100 x 80.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The background pixel a pixel of the 70 x 70 loupe enlarges (3.5 loupe pixels each), or
// none beyond the background.
std::optional<QColor> enlarged(const QPoint &inLoupe, const QPoint &pointer)
{
    // 70 / 3.5 shows 20 pixels, starting 10 left of the pointer: with the pointer at 42 and loupe
    // x 36, this gives 42 - 10 + 10 = 42, the pointer's own pixel.
    const int x = pointer.x() - 10 + int(inLoupe.x() / 3.5);
    const int y = pointer.y() - 10 + int(inLoupe.y() / 3.5);
    if (x < 0 || y < 0 || x >= 100 || y >= 80)
        return std::nullopt;
    return QColor(backgroundAt(x, y));
}

QColor dimmed(const QColor &color, qreal blackOpacity)
{
    // Black at that opacity over a colour scales each channel by 1 - opacity: 70 at 0.3 becomes
    // 49.
    return QColor::fromRgbF(color.redF() * (1 - blackOpacity), color.greenF() * (1 - blackOpacity),
                            color.blueF() * (1 - blackOpacity));
}

bool near(const QColor &a, const QColor &b)
{
    // Each channel may be off by 2, for rounding in rendering.
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 &&
           qAbs(a.blue() - b.blue()) <= 2;
}

QString nameOf(QRgb rgb)
{
    // Lower-case #rrggbb, the form currentColor is compared in.
    return QColor(rgb).name();
}

} // namespace

class TestMagnifierItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readOut_data();
    void readOut();
    void sameColourEmitsNothing();
    void pointerSettlesBeforeReading();
    void pixelRatioTwo();
    void plainBackgroundIsShared();
    void pointerProperties();
    void loupePixels_data();
    void loupePixels();

private:
    // The read-out happens just before a frame; after the next frame it has happened.
    void waitForFrame()
    {
        // The spy exists before the wait, so only a frame swapped afterwards counts; the wait
        // gives up after 2 s.
        QSignalSpy swapped(m_view.get(), &QQuickWindow::frameSwapped);
        QVERIFY(swapped.wait(2000));
    }
    void point(const QPoint &at)
    {
        // Two separate property writes, each of which calls update() on the loupe through the
        // scene's handlers.
        m_root->setProperty("px", at.x());
        m_root->setProperty("py", at.y());
    }

    std::unique_ptr<QQuickView> m_view;
    // Held separately because the created root has no QObject parent; cleanup destroys it before
    // the view whose engine made it.
    std::unique_ptr<QQuickItem> m_root;
    MagnifierItem *m_loupe = nullptr;
};

void TestMagnifierItem::initTestCase()
{
    // Registered under the module that kScene imports; initTestCase runs before the first init
    // creates the component.
    qmlRegisterType<MagnifierItem>("ZeltoComponent", 1, 0, "MagnifierItem");
}

void TestMagnifierItem::init()
{
    m_view = std::make_unique<QQuickView>();
    QQmlComponent component(m_view->engine());
    component.setData(kScene, QUrl());
    m_root.reset(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(m_root, qPrintable(component.errorString()));
    // Puts the scene into the view's item tree, so it is drawn.
    m_root->setParentItem(m_view->contentItem());
    m_loupe = m_root->findChild<MagnifierItem *>(QStringLiteral("MagnifierItem"));
    QVERIFY(m_loupe);
    m_loupe->setBackground(background());
    // The same size as the root Rectangle.
    m_view->resize(200, 120);
    m_view->show();
    // Frames render only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestMagnifierItem::cleanup()
{
    m_root.reset();
    m_view.reset();
    m_loupe = nullptr;
}

void TestMagnifierItem::readOut_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QString>("colour");

    // Points outside the 100 x 80 image read as #000000; 100 and 80 are the first columns and rows
    // beyond it.
    QTest::newRow("top-left pixel") << QPoint(0, 0) << nameOf(qRgb(0, 0, 0x40));
    QTest::newRow("far corner") << QPoint(99, 79) << nameOf(qRgb(99, 79, 0x40));
    QTest::newRow("known colour") << QPoint(42, 32) << QStringLiteral("#12abef");
    QTest::newRow("left of the image") << QPoint(-1, 5) << QStringLiteral("#000000");
    QTest::newRow("right of the image") << QPoint(100, 79) << QStringLiteral("#000000");
    QTest::newRow("below the image") << QPoint(99, 80) << QStringLiteral("#000000");
}

void TestMagnifierItem::readOut()
{
    QFETCH(QPoint, pointer);
    QFETCH(QString, colour);

    // Start from the patch so that every row is a change.
    point(QPoint(41, 31));
    QTRY_COMPARE(m_loupe->currentColor(), QStringLiteral("#12abef"));
    QSignalSpy changes(m_loupe, &MagnifierItem::currentColorChange);

    point(pointer);
    QTRY_COMPARE(m_loupe->currentColor(), colour);
    // The known-colour row matches the start, so no signal is expected and the count goes
    // unchecked.
    if (colour != QLatin1String("#12abef")) {
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toString(), colour);
    }
}

void TestMagnifierItem::sameColourEmitsNothing()
{
    // (40, 30) and (44, 34) are opposite corners of the patch, so they share one colour.
    point(QPoint(40, 30));
    QTRY_COMPARE(m_loupe->currentColor(), QStringLiteral("#12abef"));
    QSignalSpy changes(m_loupe, &MagnifierItem::currentColorChange);

    point(QPoint(44, 34));
    waitForFrame();
    QCOMPARE(changes.count(), 0);

    // x 45 is the first column past the patch.
    point(QPoint(45, 34));
    QTRY_COMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toString(), nameOf(qRgb(45, 34, 0x40)));
}

void TestMagnifierItem::pointerSettlesBeforeReading()
{
    point(QPoint(42, 32));
    QTRY_COMPARE(m_loupe->currentColor(), QStringLiteral("#12abef"));
    QSignalSpy changes(m_loupe, &MagnifierItem::currentColorChange);

    // x and y arrive one after the other; (44, 60) lies off the patch, (44, 33) on it. The
    // read-out waits for both, so nothing changes.
    m_root->setProperty("px", 44);
    m_root->setProperty("py", 60);
    m_root->setProperty("py", 33);
    waitForFrame();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(m_loupe->currentColor(), QStringLiteral("#12abef"));
}

void TestMagnifierItem::pixelRatioTwo()
{
    const QPixmap sharp = background(2);
    // Physical size at ratio 2.
    QCOMPARE(sharp.size(), QSize(200, 160));
    m_loupe->setBackground(sharp);
    // Stored in logical pixels: gx and gy address it directly.
    QCOMPARE(m_loupe->background().size(), QSize(100, 80));
    QCOMPARE(m_loupe->background().devicePixelRatio(), qreal(1));

    const QPoint pointer(70, 60);
    point(pointer);
    QTRY_COMPARE(m_loupe->currentColor(), nameOf(backgroundAt(70, 60)));
    // A move to the patch and back makes the second reading at (70, 60) a fresh one, drawn in a
    // new frame.
    point(QPoint(42, 32));
    QTRY_COMPARE(m_loupe->currentColor(), QStringLiteral("#12abef"));

    // The loupe shows logical pixels too.
    point(pointer);
    QTRY_COMPARE(m_loupe->currentColor(), nameOf(backgroundAt(70, 60)));
    const QImage shot = m_view->grabWindow();
    // Loupe pixel (50, 20) enlarges background pixel (70 - 10 + 14, 60 - 10 + 5) = (74, 55).
    const QPoint inLoupe(50, 20);
    QVERIFY(near(shot.pixelColor(kLoupeAt + inLoupe), *enlarged(inLoupe, pointer)));
}

void TestMagnifierItem::plainBackgroundIsShared()
{
    // A background without a pixel ratio is kept as it is, not copied.
    const QPixmap plain = background();
    m_loupe->setBackground(plain);
    // Equal cache keys mean the same pixmap data.
    QCOMPARE(m_loupe->background().cacheKey(), plain.cacheKey());
}

void TestMagnifierItem::pointerProperties()
{
    QSignalSpy gx(m_loupe, &MagnifierItem::gxChanged);
    QSignalSpy gy(m_loupe, &MagnifierItem::gyChanged);
    m_loupe->setGx(12);
    // The same value a second time emits nothing.
    m_loupe->setGx(12);
    m_loupe->setGy(-3);
    QCOMPARE(gx.count(), 1);
    QCOMPARE(gx.at(0).at(0).toInt(), 12);
    QCOMPARE(gy.count(), 1);
    QCOMPARE(m_loupe->gy(), -3);
    // Without update() the item does not read a new colour on its own.
    const QString before = m_loupe->currentColor();
    // Changing the root's width causes a frame without touching the loupe.
    m_root->setWidth(201); // a frame, without update() on the loupe
    waitForFrame();
    QCOMPARE(m_loupe->currentColor(), before);
    m_loupe->update();
    // After update(), gy -3 lies above the image, so the colour reads as black.
    QTRY_COMPARE(m_loupe->currentColor(), QStringLiteral("#000000"));
}

void TestMagnifierItem::loupePixels_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("inLoupe");
    QTest::addColumn<QString>("shows"); // "image", "floor", "crosshair", "strip"

    QTest::newRow("centre is the pointer's pixel") << QPoint(42, 32) << QPoint(36, 36) << "image";
    // Expected: pointer (0, 0) with loupe (10, 10) maps to background (-8, -8), beyond the image,
    // so the floor shows; (50, 50) maps to (4, 4), inside it.
    QTest::newRow("top-left at the image corner") << QPoint(0, 0) << QPoint(10, 10) << "floor";
    QTest::newRow("inside near the image corner") << QPoint(0, 0) << QPoint(50, 50) << "image";
    // (99, 79) with (50, 50) maps to x 103, beyond; (20, 20) maps to (94, 74), inside.
    QTest::newRow("far corner, beyond the image") << QPoint(99, 79) << QPoint(50, 50) << "floor";
    QTest::newRow("far corner, inside") << QPoint(99, 79) << QPoint(20, 20) << "image";
    QTest::newRow("square top-left corner") << QPoint(50, 40) << QPoint(0, 0) << "image";
    // Expected: the top-right corner is rounded and shows the floor even though (59, 40) is inside
    // the image, while the top-left corner stays square.
    QTest::newRow("rounded top-right corner") << QPoint(50, 40) << QPoint(69, 0) << "floor";
    // Expected: crosshair pixels carry black at 0.3 opacity and the strip black at 0.5, as the
    // dimming in the test below applies.
    QTest::newRow("crosshair above the centre") << QPoint(50, 40) << QPoint(35, 10) << "crosshair";
    QTest::newRow("crosshair right of the centre")
        << QPoint(50, 40) << QPoint(60, 35) << "crosshair";
    QTest::newRow("colour strip") << QPoint(50, 40) << QPoint(66, 60) << "strip";
}

void TestMagnifierItem::loupePixels()
{
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, inLoupe);
    QFETCH(QString, shows);

    point(pointer);
    // Waits until the read-out matches the new pointer, so the grabbed window shows that frame.
    QTRY_COMPARE(m_loupe->currentColor(), QRect(0, 0, 100, 80).contains(pointer)
                                              ? nameOf(backgroundAt(pointer.x(), pointer.y()))
                                              : QStringLiteral("#000000"));
    const QImage shot = m_view->grabWindow();
    const QColor seen = shot.pixelColor(kLoupeAt + inLoupe);

    QColor want;
    if (shows == QLatin1String("floor")) {
        want = kFloor;
    } else {
        const std::optional<QColor> image = enlarged(inLoupe, pointer);
        // Every non-floor row has to lie on the background.
        QVERIFY(image);
        want = *image;
        if (shows == QLatin1String("crosshair"))
            want = dimmed(want, 0.3);
        else if (shows == QLatin1String("strip"))
            want = dimmed(want, 0.5);
    }
    QVERIFY2(near(seen, want),
             qPrintable(seen.name() + QStringLiteral(", expected ") + want.name()));
}

QTEST_MAIN(TestMagnifierItem)
#include "tst_magnifieritem.moc"
