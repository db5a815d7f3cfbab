#include "app/core.h"
#include "capture/surfacewidget.h"
#include "common/apppaths.h"
#include "editor/zpainterarea.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include "support/fragmentcapture.h"
#include "support/patternsurface.h"
#include "support/pixelpattern.h"
#include "support/rfbpointer.h"
#include "support/scriptedcore.h"

// The capture window as a user drives it in a Wayland session (tests/support/waylandsession):
// a native window's pattern frozen from sway, a selection and drawings made with the
// compositor's real pointer (wayvnc), keys through the virtual keyboard (wtype), the result
// read back from the Wayland clipboard or the saved file.
namespace {

// Keys through the virtual keyboard; without the delay the compositor misses the first one.
void wtype(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("wtype"),
                  QStringList{QStringLiteral("-s"), QStringLiteral("100")} + arguments);
    if (!process.waitForFinished(5000))
        process.kill();
    QTest::qWait(100);
}

// Control held around the key as a hand holds it: the window reads the live modifiers when
// the key arrives, and sent in one burst the release would already be in.
void pressWithControl(const QString &key)
{
    wtype({"-M", "ctrl", "-s", "150", "-k", key, "-s", "150", "-m", "ctrl"});
}

// The PNG on the Wayland clipboard, read by wl-paste while this process (the clipboard's
// owner) keeps serving it.
QImage clipboardImage()
{
    QProcess paste;
    paste.start(QStringLiteral("wl-paste"), {"--no-newline", "--type", "image/png"});
    if (!QTest::qWaitFor([&paste] { return paste.state() == QProcess::NotRunning; }, 5000)) {
        paste.kill();
        paste.waitForFinished();
        return QImage();
    }
    return QImage::fromData(paste.readAllStandardOutput(), "PNG");
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 &&
           qAbs(a.blue() - b.blue()) <= 8;
}

} // namespace

class TestWaylandEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void copyAndSave_data();
    void copyAndSave();
    void rectangleDrawnUndoneAndCopied();
    void escapeCloses();

private:
    // Parks the pointer in the bottom-right corner: the headless output draws it into its
    // frames, and there its arrow leaves the screen.
    void parkPointer();
    QPointer<SurfaceWidget> selectFragment(const QRect &selection);

    Core *m_core = nullptr;
    ScriptedChooser *m_chooser = nullptr;
    QTemporaryDir m_dir;
    RfbPointer m_pointer;
    std::unique_ptr<PatternSurface> m_window;
};

void TestWaylandEndToEnd::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("wayland") &&
                 !qEnvironmentVariableIsEmpty("SWAYSOCK"),
             "needs the headless sway session of tests/support/waylandsession");
    QVERIFY2(m_pointer.connectTo(quint16(qEnvironmentVariableIntValue("ZELTO_VNC_PORT"))),
             qPrintable(m_pointer.error()));
    m_window = std::make_unique<PatternSurface>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(m_window->size(), QSize(1920, 1080));
    QTest::qWait(200);

    m_chooser = startScriptedCore(&m_core);
}

void TestWaylandEndToEnd::parkPointer()
{
    // A move to where the pointer was last sent is dropped: step beside the corner first.
    m_pointer.move(QPoint(1900, 1060));
    m_pointer.move(QPoint(1919, 1079));
    QTest::qWait(100);
}

QPointer<SurfaceWidget> TestWaylandEndToEnd::selectFragment(const QRect &selection)
{
    parkPointer();
    QPointer<SurfaceWidget> surface = openFragmentCapture(m_core);
    if (!surface)
        return nullptr;
    m_pointer.drag(selection.topLeft(),
                   selection.topLeft() + QPoint(selection.width(), selection.height()));
    if (!QTest::qWaitFor([&] { return surface && surface->selectRect() == selection; }))
        return nullptr;
    return surface;
}

void TestWaylandEndToEnd::copyAndSave_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QRect>("selection");
    QTest::newRow("Ctrl+C puts the selection on the Wayland clipboard")
        << "c" << QRect(110, 130, 120, 70);
    QTest::newRow("Ctrl+S saves it through the dialog") << "s" << QRect(200, 150, 91, 47);
}

void TestWaylandEndToEnd::copyAndSave()
{
    QFETCH(QString, key);
    QFETCH(QRect, selection);

    QPointer<SurfaceWidget> surface = selectFragment(selection);
    QVERIFY(surface);
    m_chooser->answer =
        m_dir.filePath(QStringLiteral("saved-%1").arg(QTest::currentDataTag()).left(200));
    pressWithControl(key);
    QTRY_VERIFY(surface.isNull());

    QImage result;
    if (key == QLatin1String("c"))
        QTRY_VERIFY_WITH_TIMEOUT(!(result = clipboardImage()).isNull(), 5000);
    else
        result = QImage(m_chooser->answer + QStringLiteral(".png"));
    QCOMPARE(result.size(), selection.size());
    QCOMPARE(patternMismatches(result, selection), 0);
}

// A rectangle drawn with the pointer stays, a second one is undone with Ctrl+Z, and what
// Ctrl+C copies is the rectangle over the untouched frozen screen.
void TestWaylandEndToEnd::rectangleDrawnUndoneAndCopied()
{
    const QRect selection(100, 100, 600, 350);
    QPointer<SurfaceWidget> surface = selectFragment(selection);
    QVERIFY(surface);
    ZPainterArea *area = surface->paintArea();
    wtype({"-k", "r"});
    QTRY_COMPARE(area->currentModuleName(), QStringLiteral("Rect"));
    const QColor colour = area->currentColor();

    const QRect kept(200, 200, 200, 100);
    m_pointer.drag(kept.topLeft(), kept.topLeft() + QPoint(kept.width(), kept.height()));
    QTRY_COMPARE(area->undoStack()->count(), 1);
    m_pointer.drag(QPoint(450, 150), QPoint(650, 400));
    QTRY_COMPARE(area->undoStack()->count(), 2);
    pressWithControl(QStringLiteral("z"));
    QTRY_COMPARE(area->undoStack()->index(), 1);

    parkPointer();
    pressWithControl(QStringLiteral("c"));
    QTRY_VERIFY(surface.isNull());
    QImage copied;
    QTRY_VERIFY_WITH_TIMEOUT(!(copied = clipboardImage()).isNull(), 5000);
    QCOMPARE(copied.size(), selection.size());

    // The kept rectangle's four sides in the tool's colour...
    const QPoint offset = selection.topLeft();
    for (const QPoint &edge :
         {QPoint(300, 200), QPoint(300, 300), QPoint(200, 250), QPoint(400, 250)})
        QVERIFY2(near(copied.pixelColor(edge - offset), colour),
                 qPrintable(copied.pixelColor(edge - offset).name()));
    // ...and every pixel away from its outline, the undone rectangle's place included, exactly
    // the screen's.
    const QRect outline = kept.adjusted(-8, -8, 8, 8);
    const QRect inside = kept.adjusted(8, 8, -8, -8);
    int wrong = 0;
    for (int y = 0; y < copied.height(); ++y) {
        for (int x = 0; x < copied.width(); ++x) {
            const QPoint at = offset + QPoint(x, y);
            if (outline.contains(at) && !inside.contains(at))
                continue;
            wrong += (copied.pixel(x, y) & 0xffffff) != (patternAt(at.x(), at.y()) & 0xffffff);
        }
    }
    QCOMPARE(wrong, 0);
}

// Escape closes a capture at once; with a selection made it asks first, and Return closes.
void TestWaylandEndToEnd::escapeCloses()
{
    const int asked = m_chooser->asked;
    const QStringList kept = QDir(appTmpPath).entryList(QDir::Files);

    parkPointer();
    QPointer<SurfaceWidget> surface = openFragmentCapture(m_core);
    QVERIFY(surface);
    wtype({"-k", "Escape"});
    QTRY_VERIFY(surface.isNull());

    surface = selectFragment(QRect(300, 300, 200, 100));
    QVERIFY(surface);
    wtype({"-k", "Escape"});
    QTRY_VERIFY(surface->visibleCloseWindow());
    QVERIFY(surface->isVisible());
    wtype({"-k", "Return"});
    QTRY_VERIFY(surface.isNull());

    // Nothing saved, asked for or kept for upload.
    QCOMPARE(m_chooser->asked, asked);
    QCOMPARE(QDir(appTmpPath).entryList(QDir::Files), kept);
}

QTEST_MAIN(TestWaylandEndToEnd)
#include "tst_waylande2e.moc"
