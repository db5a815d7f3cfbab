// One selector window per display on two X screens of different sizes (no window spans them):
// a selection inside one display, one across both (composed pixel for pixel from both shots),
// the pointer mirrored, and Escape closing all.

#include "capture/selectorwidgetmac.h"
#include "capture/surfaceselector.h"
#include "common/zeltoresources.h"
#include "platform/platform.h"
#include "settings/setting.h"

#include "support/capturereceiver.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A window filling one display with stripes of that display's own colours.
class StripeWindow : public QRasterWindow
{
public:
    StripeWindow(QScreen *screen, QColor a, QColor b) : m_a(a), m_b(b)
    {
        setScreen(screen);
        setFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        setGeometry(screen->geometry());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int x = 0; x < width(); x += 16)
            painter.fillRect(x, 0, 16, height(), (x / 16) % 2 ? m_a : m_b);
        painter.fillRect(0, height() / 2, width(), 8, Qt::white);
    }

private:
    QColor m_a, m_b;
};

} // namespace

class TestSelectorWidgetMac : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void layoutOfDisplays_data();
    void layoutOfDisplays();
    void separateScreensNeedWindowsOfTheirOwn();
    void selectionInsideOneDisplay();
    void selectionAcrossBothIsComposed();
    void pointerIsMirrored();
    void escapeClosesAll();

private:
    void openAll();

    CaptureReceiver m_receiver;
    QList<SelectorWidgetMac *> m_selectors;
    QList<StripeWindow *> m_stripes;
};

void TestSelectorWidgetMac::initTestCase()
{
    initZeltoResources();
    Setting::instance()->setValue(QStringLiteral("showMagnifier"), 1);
    const QList<QScreen *> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    m_stripes << new StripeWindow(screens.at(0), QColor(200, 30, 30), QColor(30, 30, 200))
              << new StripeWindow(screens.at(1), QColor(30, 160, 30), QColor(220, 220, 30));
    for (StripeWindow *window : qAsConst(m_stripes)) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    QTest::qWait(200);
}

void TestSelectorWidgetMac::cleanup()
{
    qDeleteAll(m_selectors);
    m_selectors.clear();
}

void TestSelectorWidgetMac::openAll()
{
    for (int i = 0; i < QGuiApplication::screens().size(); ++i) {
        auto *selector = new SelectorWidgetMac(&m_receiver);
        m_selectors << selector;
        selector->showOnScreen(i);
        QVERIFY(QTest::qWaitForWindowExposed(selector));
    }
    for (SelectorWidgetMac *selector : qAsConst(m_selectors))
        selector->setListSelector(m_selectors);
}

void TestSelectorWidgetMac::layoutOfDisplays_data()
{
    QTest::addColumn<QList<QRect>>("geometries");
    QTest::addColumn<bool>("separate");
    QTest::addColumn<QList<QRect>>("places");
    QTest::newRow("one desktop: as they are")
        << QList<QRect>{QRect(0, 0, 1920, 1080), QRect(-1280, 100, 1280, 1024)} << false
        << QList<QRect>{QRect(0, 0, 1920, 1080), QRect(-1280, 100, 1280, 1024)};
    QTest::newRow("separate screens: side by side")
        << QList<QRect>{QRect(0, 0, 1920, 1080), QRect(0, 0, 1280, 1024)} << true
        << QList<QRect>{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
}

void TestSelectorWidgetMac::layoutOfDisplays()
{
    QFETCH(QList<QRect>, geometries);
    QFETCH(bool, separate);
    QFETCH(QList<QRect>, places);
    QCOMPARE(SelectorWidgetMac::layout(geometries, separate), places);
}

void TestSelectorWidgetMac::separateScreensNeedWindowsOfTheirOwn()
{
    QVERIFY(screensHaveSeparateSpaces());
    setSeparateSpacesChoice(0);
    QVERIFY(!screensHaveSeparateSpaces());
    setSeparateSpacesChoice(-1);
    QVERIFY(screensHaveSeparateSpaces());
}

void TestSelectorWidgetMac::selectionInsideOneDisplay()
{
    openAll();
    SelectorWidgetMac *second = m_selectors.at(1);
    QCOMPARE(second->screen(), QGuiApplication::screens().at(1));
    QCOMPARE(second->background().size(), QSize(1280, 1024));
    QSignalSpy one(second, QOverload<int, QRect, QPixmap>::of(&SelectorWidgetMac::selectCompleted));
    // A drag on the second display with the mouse.
    QTest::mousePress(second, Qt::LeftButton, Qt::NoModifier, QPoint(100, 120));
    QTest::mouseMove(second, QPoint(200, 200));
    QTest::mouseMove(second, QPoint(300, 270));
    QTest::mouseRelease(second, Qt::LeftButton, Qt::NoModifier, QPoint(300, 270));
    QTRY_COMPARE(one.count(), 1);
    QCOMPARE(one.first().at(0).toInt(), 1);
    QCOMPARE(one.first().at(1).toRect(), QRect(100, 120, 200, 150));
    QCOMPARE(one.first().at(2).value<QPixmap>().toImage(), second->background().toImage());
    // Finishing closes every selector window.
    QTRY_VERIFY(!m_selectors.at(0)->isVisible() && !second->isVisible());
}

void TestSelectorWidgetMac::selectionAcrossBothIsComposed()
{
    openAll();
    SelectorWidgetMac *first = m_selectors.at(0);
    QSignalSpy composed(first, QOverload<QPixmap>::of(&SelectorWidgetMac::selectCompleted));
    // From near the right edge of the first display into the second (side by side).
    first->changeSelectorRect(QRectF(1800, 500, 320, 200));
    first->selectComplete();
    QCOMPARE(composed.count(), 1);
    const QImage image = composed.first().at(0).value<QPixmap>().toImage();
    QCOMPARE(image.size(), QSize(320, 200));
    const QImage left = m_selectors.at(0)->background().toImage();
    const QImage right = m_selectors.at(1)->background().toImage();
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const QRgb expected =
                x < 120 ? left.pixel(1800 + x, 500 + y) : right.pixel(x - 120, 500 + y);
            wrong += image.pixel(x, y) != expected;
        }
    QCOMPARE(wrong, 0);
    // Each part is that display's own picture, not black.
    QVERIFY(qRed(image.pixel(10, 10)) > 150 || qBlue(image.pixel(10, 10)) > 150);
    QVERIFY(qGreen(image.pixel(300, 10)) > 150);
}

void TestSelectorWidgetMac::pointerIsMirrored()
{
    openAll();
    SelectorWidgetMac *first = m_selectors.at(0);
    SelectorWidgetMac *second = m_selectors.at(1);
    first->changeSelectorPos(100, 200);
    // Beside the first display, the second one's vertical line is off its area; the
    // horizontal one is at the same height. Only the display under the pointer has the loupe.
    QCOMPARE(second->selector()->gx(), -5);
    QCOMPARE(second->selector()->gy(), 200);
    QVERIFY(first->selector()->isShowMagnified());
    QVERIFY(!second->selector()->isShowMagnified());
    second->changeSelectorPos(50, 900);
    // 50 on the second display is 1970 across both: beyond the first display.
    QCOMPARE(first->selector()->gx(), -5);
    QCOMPARE(first->selector()->gy(), 900);
    QVERIFY(second->selector()->isShowMagnified());
    QVERIFY(!first->selector()->isShowMagnified());
}

void TestSelectorWidgetMac::escapeClosesAll()
{
    openAll();
    QTest::keyClick(m_selectors.at(1), Qt::Key_Escape);
    QTRY_VERIFY(!m_selectors.at(0)->isVisible());
    QVERIFY(!m_selectors.at(1)->isVisible());
}

QTEST_MAIN(TestSelectorWidgetMac)
#include "tst_selectorwidgetmac.moc"
