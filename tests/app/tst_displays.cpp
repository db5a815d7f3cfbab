// Captures on two X screens (two displays that no one window spans), through the controller:
// a full-screen capture and a selection across both open the panorama editing window with the
// composed picture; annotated and saved, the file is right.

#include "app/core.h"
#include "capture/selectorwidgetmac.h"
#include "editor/zpainterarea.h"
#include "panorama/editponoramwidget.h"

#include "support/scriptedcore.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One display filled with one colour.
class FillWindow : public QRasterWindow
{
public:
    // Frameless, outside window-manager control and sized to the screen's whole geometry, so a
    // grab of that display shows only m_colour, with no decoration in the way.
    FillWindow(QScreen *screen, QColor colour) : m_colour(colour)
    {
        setScreen(screen);
        setFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        setGeometry(screen->geometry());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Fills the whole window on every paint; the test compares grabbed pixels with this exact
        // RGB value.
        QPainter(this).fillRect(QRect(QPoint(), size()), m_colour);
    }

private:
    QColor m_colour;
};

// Returns the first visible EditPonoramWidget among the top-level windows, or nullptr. QTRY_VERIFY
// polls it until a capture has opened the panorama.
EditPonoramWidget *openPanorama()
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (auto *panorama = qobject_cast<EditPonoramWidget *>(window);
            panorama && panorama->isVisible())
            return panorama;
    return nullptr;
}

} // namespace

class TestDisplays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fullScreenOpensThePanorama();
    void selectionAcrossBothOpensThePanorama();

private:
    Core *m_core = nullptr;
    ScriptedChooser *m_chooser = nullptr;
    QTemporaryDir m_dir;
    QList<FillWindow *> m_fills;
};

void TestDisplays::initTestCase()
{
    // The offsets below assume the first display is 1920 wide and the second 1280 wide. The second
    // is also shorter than 1051 rows, so row 1050 falls below it.
    QCOMPARE(QGuiApplication::screens().size(), 2);
    m_chooser = startScriptedCore(&m_core);
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Red on screen 0 and blue on screen 1, so each part of a grabbed picture shows which display
    // it came from.
    m_fills << new FillWindow(screens.at(0), QColor(200, 40, 40))
            << new FillWindow(screens.at(1), QColor(40, 40, 200));
    for (FillWindow *fill : qAsConst(m_fills)) {
        fill->show();
        QVERIFY(QTest::qWaitForWindowExposed(fill));
    }
    // Gives the exposed windows time to paint before any capture grabs the screens.
    QTest::qWait(200);
}

void TestDisplays::fullScreenOpensThePanorama()
{
    m_core->fullScreen();
    QTRY_VERIFY(openPanorama());
    EditPonoramWidget *panorama = openPanorama();
    // Both displays side by side, each with its own picture.
    const QImage picture = panorama->background().toImage();
    // Width is the sum of both displays, 1920 + 1280 = 3200; height is the taller display's 1080.
    QCOMPARE(picture.size(), QSize(1920 + 1280, 1080));
    QCOMPARE(picture.pixel(100, 100), qRgb(200, 40, 40));
    QCOMPARE(picture.pixel(1920 + 100, 100), qRgb(40, 40, 200));
    // Below the shorter display nothing was grabbed: black.
    QCOMPARE(picture.pixel(1920 + 100, 1050), qRgb(0, 0, 0));

    // Saved at the picture's own size, whatever the zoom on the screen.
    m_chooser->answer = m_dir.filePath(QStringLiteral("both.png"));
    // The guard goes null if the panorama is deleted after saving, so the check below accepts
    // either deletion or hiding.
    QPointer<EditPonoramWidget> guard(panorama);
    QTest::keyClick(panorama, Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(guard.isNull() || !guard->isVisible());
    const QImage saved(m_dir.filePath(QStringLiteral("both.png")));
    QCOMPARE(saved.size(), picture.size());
    QCOMPARE(saved.pixel(1920 + 100, 100), qRgb(40, 40, 200));
    // Runs pending deleteLater calls, so the closed panorama is destroyed before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDisplays::selectionAcrossBothOpensThePanorama()
{
    m_core->fragmentScreen();
    QList<SelectorWidgetMac *> selectors;
    // The lambda gathers the visible selectors again on each poll, until there is one per display.
    QTRY_COMPARE(([&] {
                     selectors.clear();
                     for (QWindow *window : QGuiApplication::topLevelWindows())
                         if (auto *selector = qobject_cast<SelectorWidgetMac *>(window);
                             selector && selector->isVisible())
                             selectors << selector;
                     return selectors.size();
                 }()),
                 2);
    // The order of topLevelWindows is not relied on; the selector for screen 0 is picked by its
    // indexScreen.
    SelectorWidgetMac *first =
        selectors.at(0)->indexScreen() == 0 ? selectors.at(0) : selectors.at(1);
    // x 1820–2020 crosses the display boundary at 1920, so 100 columns fall on each display, rows
    // 300–400.
    first->changeSelectorRect(QRectF(1820, 300, 200, 100));
    first->selectComplete();
    QTRY_VERIFY(openPanorama());
    const QImage picture = openPanorama()->background().toImage();
    QCOMPARE(picture.size(), QSize(200, 100));
    // Column 10 is x 1830, on the red display; column 190 is x 2010, on the blue one.
    QCOMPARE(picture.pixel(10, 50), qRgb(200, 40, 40));
    QCOMPARE(picture.pixel(190, 50), qRgb(40, 40, 200));
    openPanorama()->close();
}

QTEST_MAIN(TestDisplays)
#include "tst_displays.moc"
