/*
 * Drives the running program through the X server, moving the real pointer and pressing real keys
 * with xdotool, and checks what comes out. initTestCase starts a scripted Core once, and every
 * test after it shares it. Its chooser's answer is the file name the save dialog will return, and
 * its asked count shows how often the dialog was opened. The tests capture a screen fragment, drag
 * out a selection, use the toolbar, hotkeys, settings and editor windows, and then check clipboard
 * images, saved files, undo state and translated texts. Some tests change settings and set them
 * back at the end, because the next test runs in the same Core.
 */
#include "app/core.h"
#include "app/trayicon.h"
#include "capture/surfaceselector.h"
#include "capture/surfacewidget.h"
#include "editor/colorpalette.h"
#include "editor/items/counteritem.h"
#include "editor/zpainterarea.h"
#include "hotkeys/hookkeybord.h"
#include "panorama/editponoramwidget.h"
#include "settings/setting.h"
#include "windows/autorizationwidget.h"
#include "windows/errorwidget.h"
#include "windows/settingwidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWidget>
#include <QtTest>

#include "support/fragmentcapture.h"
#include "support/patternwindow.h"
#include "support/pixelpattern.h"
#include "support/scriptedcore.h"
#include "support/xdotool.h"

// A whole capture through the X server, as a user makes it: a known picture on the screen, a
// capture started the way the hotkey starts it, a drag with the real pointer and real keys.
namespace {

// An item of the scene by name, also among those a Repeater made.
QQuickItem *sceneItem(QQuickItem *parent, const QString &name)
{
    // Depth-first: each child is checked by name first, then searched in turn, so the first match
    // in tree order is returned.
    for (QQuickItem *item : parent->childItems()) {
        if (item->objectName() == name)
            return item;
        if (QQuickItem *found = sceneItem(item, name))
            return found;
    }
    // Null when nothing in the whole subtree has the name; clickOn treats that as a test failure.
    return nullptr;
}

// A click with the real pointer on the middle of a scene item, or at a point inside it.
void clickOn(SurfaceWidget *surface, const QString &name, QPointF at = QPointF(-1, -1))
{
    // The item's point is mapped to scene coordinates and then through the surface to global
    // screen coordinates, because xdotool moves the pointer in screen coordinates.
    QQuickItem *item = sceneItem(surface->rootObject(), name);
    QVERIFY2(item, qPrintable(name));
    // The default point (-1, -1) means "the middle"; any negative x is read the same way.
    if (at.x() < 0)
        at = QPointF(item->width() / 2, item->height() / 2);
    const QPoint global = surface->mapToGlobal(item->mapToScene(at).toPoint());
    xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
    xdotool({"click", "1"});
}

// Press at from, one move to the midpoint, release at to. The middle step makes the surface see
// real motion between press and release, not only a press and release at two places.
void dragWithPointer(const QPoint &from, const QPoint &to)
{
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    xdotool({"mousemove", QString::number((from.x() + to.x()) / 2),
             QString::number((from.y() + to.y()) / 2)});
    xdotool({"mousemove", QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
}

} // namespace

class TestCaptureEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void copyAndSave_data();
    void copyAndSave();
    void quickClicksPlaceCounters();
    void cancelledSaveKeepsTheCapture();
    void annotatedWithTheMouseOnly();
    void hotkeyChangedInTheSettingsWindow();
    void imageFileEditedAndSaved();
    void languageSwitchRetranslatesOpenWindows();

private:
    // Shared by all tests; it is set once by startScriptedCore in initTestCase.
    Core *m_core = nullptr;
    ScriptedChooser *m_chooser = nullptr;
    QTemporaryDir m_dir;
};

void TestCaptureEndToEnd::initTestCase()
{
    // startScriptedCore fills m_core and returns the chooser that later tests use to answer the
    // save dialog.
    m_chooser = startScriptedCore(&m_core);
}

void TestCaptureEndToEnd::copyAndSave_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QRect>("selection");
    QTest::newRow("Ctrl+C puts the selection on the clipboard") << "c" << QRect(110, 130, 120, 70);
    // The second selection has odd sizes (91 by 47), so width and height must come through
    // unrounded.
    QTest::newRow("Ctrl+S saves it through the dialog") << "s" << QRect(200, 150, 91, 47);
}

void TestCaptureEndToEnd::copyAndSave()
{
    QFETCH(QString, key);
    QFETCH(QRect, selection);

    // The known pattern window is shown at (60, 80); patternMismatches later compares the result
    // against that pattern over the selected rectangle.
    PatternWindow window(QRect(60, 80, 400, 300));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);

    QPointer<SurfaceWidget> surface = openFragmentCapture(m_core);
    QVERIFY(surface);

    const QPoint from = selection.topLeft();
    // The drag ends one selection size past the top left, so for (110, 130, 120, 70) it runs from
    // (110, 130) to (230, 200), and the surface must report exactly that rectangle.
    const QPoint to = selection.topLeft() + QPoint(selection.width(), selection.height());
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    xdotool({"mousemove", QString::number((from.x() + to.x()) / 2),
             QString::number((from.y() + to.y()) / 2)});
    xdotool({"mousemove", QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
    QTRY_COMPARE(surface->selectRect(), selection);

    // The window reads the live keyboard: Control is held while the key goes down.
    m_chooser->answer =
        m_dir.filePath(QStringLiteral("saved-%1").arg(QTest::currentDataTag()).left(200));
    xdotool({"keydown", "ctrl"});
    xdotool({"key", key});
    xdotool({"keyup", "ctrl"});
    // Every way of finishing ends with the window gone.
    QTRY_VERIFY(surface.isNull());

    // Ctrl+C is checked through the clipboard image and Ctrl+S through the file the dialog answer
    // named.
    const QImage result = key == QLatin1String("c")
                              ? QGuiApplication::clipboard()->image()
                              : QImage(m_chooser->answer + QStringLiteral(".png"));
    QCOMPARE(patternMismatches(result, selection), 0);
}

void TestCaptureEndToEnd::quickClicksPlaceCounters()
{
    QPointer<SurfaceWidget> surface = openFragmentCapture(m_core);
    QVERIFY(surface);

    xdotool({"mousemove", "50", "50", "mousedown", "1"});
    xdotool({"mousemove", "300", "200"});
    xdotool({"mousemove", "500", "400", "mouseup", "1"});
    // A drag from (50, 50) to (500, 400) gives a 450 by 350 selection.
    QTRY_COMPARE(surface->selectRect(), QRect(50, 50, 450, 350));
    // The n key switches the paint area to the Counter tool; the wait below makes sure it took
    // effect before any tap.
    xdotool({"key", "n"});
    QTRY_COMPARE(surface->paintArea()->currentModuleName(), QStringLiteral("Counter"));

    // A tap sends press and release together, so both are already queued when the press
    // is handled.
    const QList<QPoint> taps = {QPoint(150, 150), QPoint(250, 200)};
    for (const QPoint &tap : taps) {
        xdotool({"mousemove", QString::number(tap.x()), QString::number(tap.y())});
        xdotool({"click", "1"});
    }
    // Waits for both taps to be handled, since there is no single state to poll for.
    QTest::qWait(200);

    // Only CounterItem children of the paint area are counted, so other items the tool may add do
    // not disturb the count.
    QList<CounterItem *> counters;
    const QList<QQuickItem *> children = surface->paintArea()->childItems();
    for (QQuickItem *child : children)
        if (auto *counter = qobject_cast<CounterItem *>(child))
            counters.append(counter);
    QCOMPARE(counters.size(), taps.size());
    for (int i = 0; i < counters.size(); ++i) {
        CounterItem *counter = counters.at(i);
        // Numbers follow tap order, starting at 1: the first tap gives 1 and the second gives 2.
        QCOMPARE(counter->number(), i + 1);
        QVERIFY(counter->isBulletOnly());
        const QPointF centre = counter->mapToItem(surface->paintArea(), counter->bulletCentre());
        // The bullet centre, mapped into paint area coordinates, must be within 2 pixels of the
        // screen point tapped; each tap is a single click, so the counter must be a bullet only.
        QVERIFY2(
            qAbs(centre.x() - taps.at(i).x()) <= 2 && qAbs(centre.y() - taps.at(i).y()) <= 2,
            qPrintable(
                QStringLiteral("bullet %1 at %2,%3").arg(i + 1).arg(centre.x()).arg(centre.y())));
    }

    surface->close();
    QTRY_VERIFY(surface.isNull());
}

// Tools, colour, undo and saving, all from the toolbar with the real pointer.
void TestCaptureEndToEnd::annotatedWithTheMouseOnly()
{
    // Set before the capture opens, so the surface starts with the Line tool, line width 4 and the
    // colour panel shown.
    Setting::instance()->setValue(QStringLiteral("lastGraphTools"), QStringLiteral("Line"));
    Setting::instance()->setValue(QStringLiteral("widthColorLine"), 4);
    Setting::instance()->setValue(QStringLiteral("visibleColorPanel"), 1);
    QPointer<SurfaceWidget> surface = openFragmentCapture(m_core);
    QVERIFY(surface);

    const QRect selection(100, 100, 600, 350);
    dragWithPointer(selection.topLeft(), selection.topLeft() + QPoint(600, 350));
    QTRY_COMPARE(surface->selectRect(), selection);
    // A pause after the selection, before the toolbar is clicked.
    QTest::qWait(300);

    clickOn(surface, QStringLiteral("toolRect"));
    QTRY_COMPARE(surface->paintArea()->currentModuleName(), QStringLiteral("Rect"));
    dragWithPointer(QPoint(200, 200), QPoint(400, 300));
    // Waits for the drawn rectangle to become the current item, so the colour picked next applies
    // to it.
    QTRY_VERIFY(surface->paintArea()->currentItem());

    // The colour picked while the rectangle is still chosen is the rectangle's colour.
    clickOn(surface, QStringLiteral("colorStrip"), QPointF(250, 5));
    // The test expects a click at x 250 in the strip to set the current colour position to 245,
    // and takes the expected colour from the palette at that position.
    const QColor chosen = ColorPalette::colorAt(245);
    QTRY_COMPARE(surface->paintArea()->currentColorX(), 245);

    clickOn(surface, QStringLiteral("toolArrow"));
    QTRY_COMPARE(surface->paintArea()->currentModuleName(), QStringLiteral("Arrow"));
    dragWithPointer(QPoint(450, 150), QPoint(650, 400));
    // Three commands are on the undo stack once the arrow is drawn.
    QTRY_COMPARE(surface->paintArea()->undoStack()->count(), 3);
    clickOn(surface, QStringLiteral("undoButton"));
    // Undo moves the index from 3 to 2 but keeps the command on the stack, so the count stays 3.
    QTRY_COMPARE(surface->paintArea()->undoStack()->index(), 2);

    m_chooser->answer = m_dir.filePath(QStringLiteral("from-the-menu"));
    clickOn(surface, QStringLiteral("menuButton"));
    QTest::qWait(200);
    // The menu has to open first, which is why there is a pause before menuSave is clicked.
    clickOn(surface, QStringLiteral("menuSave"));
    QTRY_VERIFY(surface.isNull());

    // The file gets ".png" added to the dialog answer, as in copyAndSave.
    const QImage saved(m_chooser->answer + QStringLiteral(".png"));
    QCOMPARE(saved.size(), selection.size());
    // Screen points become image points by subtracting the selection's corner; for example (300,
    // 200) becomes (200, 100).
    const QPoint offset = selection.topLeft();
    // Each channel may differ by up to 8, to allow for antialiasing at the 4-pixel line.
    const auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 &&
               qAbs(a.blue() - b.blue()) <= 8;
    };
    // The rectangle's four sides in the chosen colour...
    for (const QPoint &edge :
         {QPoint(300, 200), QPoint(300, 300), QPoint(200, 250), QPoint(400, 250)})
        QVERIFY2(near(saved.pixelColor(edge - offset), chosen),
                 qPrintable(saved.pixelColor(edge - offset).name()));
    // ...and nothing of the arrow that was undone: its middle looks like the untouched screen.
    const QColor screen = saved.pixelColor(QPoint(690, 440) - offset);
    QVERIFY(!near(screen, chosen));
    // Points at one quarter, one half and three quarters of the arrow from (450, 150) to (650,
    // 400). They are compared exactly with the reference pixel, so the background there must be a
    // single colour.
    for (const QPoint &onArrow : {QPoint(550, 275), QPoint(500, 212), QPoint(600, 337)})
        QCOMPARE(saved.pixelColor(onArrow - offset), screen);
}

// A new fragment hotkey chosen in the settings window with a real key press and applied: it
// starts a capture, and the old one no longer does.
void TestCaptureEndToEnd::hotkeyChangedInTheSettingsWindow()
{
    Setting *settings = Setting::instance();
    // Turns the fragment hotkey on and sets the stored combination, which the window shows as
    // Ctrl+Shift+6; updateHook applies it before the spy starts listening.
    settings->setValue(QStringLiteral("fragmentScreen"), 1);
    settings->setValue(QStringLiteral("keyFragmentScreen"), QStringLiteral("⇧ + ⌘ + 6"));
    m_core->updateHook();
    QSignalSpy fired(HookKeybord::instance(), &HookKeybord::hotkeyActivated);

    SettingWidget *window = m_core->settingWidget();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->findChild<QAction *>(QStringLiteral("actionHotkeys"))->trigger();
    auto *label = window->findChild<QLabel *>(QStringLiteral("lbHootScreen"));
    QCOMPARE(label->text(), QStringLiteral("Ctrl+Shift+6"));
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pbHootScreenChange")),
                      Qt::LeftButton);
    // The key-selection sheet is a child of the settings window; it must be visible before keys
    // are sent.
    QWidget *sheet = window->findChild<QWidget *>(QStringLiteral("SelectSettingsKeyWidget"));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    // A short wait after the sheet shows, before the keys are sent.
    QTest::qWait(200);
    xdotool({"key", "ctrl+alt+k"});
    QTRY_COMPARE(label->text(), QStringLiteral("Ctrl+Alt+K"));
    // Pressing the new combination while the sheet is open must only record it, not start a
    // capture.
    QCOMPARE(fired.count(), 0);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pbAccept_2")),
                      Qt::LeftButton);
    QTRY_VERIFY(!window->isVisible());

    // The old combination starts nothing now; the new one opens the capture.
    xdotool({"key", "ctrl+shift+6"});
    // A negative check cannot be polled, so the test waits a fixed 300 ms before counting.
    QTest::qWait(300);
    QCOMPARE(fired.count(), 0);
    xdotool({"key", "ctrl+alt+k"});
    QTRY_COMPARE(fired.count(), 1);
    QCOMPARE(fired.first().at(0).value<HookKeybord::HookType>(), HookKeybord::Fragment);
    QPointer<SurfaceWidget> surface = m_core->surfaceWidget();
    QVERIFY(surface);
    QTRY_VERIFY(surface->isVisible());
    // Escape ends the capture; the surface may be deleted or only hidden, so both are accepted.
    xdotool({"key", "Escape"});
    QTRY_VERIFY(surface.isNull() || !surface->isVisible());
    // The original combination is put back and applied, since later tests share the same Core and
    // settings.
    settings->setValue(QStringLiteral("keyFragmentScreen"), QStringLiteral("⇧ + ⌘ + 6"));
    m_core->updateHook();
}

// "zelto -edit FILE": a picture file opens in the editor window, is annotated and saved.
void TestCaptureEndToEnd::imageFileEditedAndSaved()
{
    // A plain one-colour picture, so any pixel that changes can only come from the annotation.
    QImage source(640, 400, QImage::Format_RGB32);
    source.fill(QColor(250, 250, 240));
    const QString file = m_dir.filePath(QStringLiteral("existing.png"));
    QVERIFY(source.save(file));
    m_core->editImage(file);
    EditPonoramWidget *window = nullptr;
    // The editor is found among the top-level QWindows, and only once it is visible, because
    // editImage gives no handle to it.
    QTRY_VERIFY((window = qobject_cast<EditPonoramWidget *>([] {
                     for (QWindow *w : QGuiApplication::topLevelWindows())
                         if (qobject_cast<EditPonoramWidget *>(w) && w->isVisible())
                             return w;
                     return static_cast<QWindow *>(nullptr);
                 }())));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ZPainterArea *area = window->paintArea();
    // Once the area is as big as the picture, area coordinates match picture pixels and the points
    // below can be checked in the saved file.
    QTRY_COMPARE(area->size(), QSizeF(640, 400));
    area->setCurrentModule(QStringLiteral("Rect"));
    // The area's coordinates are mapped to scene coordinates, because QTest sends its mouse events
    // to the window.
    const QPoint from = area->mapToScene(QPointF(100, 100)).toPoint();
    const QPoint to = area->mapToScene(QPointF(220, 180)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);

    m_chooser->answer = m_dir.filePath(QStringLiteral("annotated.png"));
    // The window may be deleted after saving, so a guard is used instead of the raw pointer.
    QPointer<EditPonoramWidget> guard(window);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(guard.isNull() || !guard->isVisible());
    const QImage saved(m_dir.filePath(QStringLiteral("annotated.png")));
    QCOMPARE(saved.size(), source.size());
    // The picture as it was, with the rectangle's outline on it.
    QCOMPARE(saved.pixel(300, 300), source.pixel(300, 300));
    QCOMPARE(saved.pixel(160, 140), source.pixel(160, 140));
    QVERIFY(saved.pixel(160, 100) != source.pixel(160, 100));

    // A file that is no picture is said so.
    m_core->editImage(m_dir.filePath(QStringLiteral("missing.png")));
    ErrorWidget *error = nullptr;
    // An ErrorWidget that is shown and whose message names the missing file is what counts; any
    // other visible error widget does not pass.
    QTRY_VERIFY([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if ((error = qobject_cast<ErrorWidget *>(widget)) && widget->isVisible())
                return error->error().contains(QStringLiteral("missing.png"));
        return false;
    }());
    error->close();
}

// One language switch retranslates everything open at once: the settings window, the login
// window, the capture's toolbar and the tray menu.
void TestCaptureEndToEnd::languageSwitchRetranslatesOpenWindows()
{
    Setting *settings = Setting::instance();
    // Russian is set before the windows open, and English after, so the test sees both the first
    // translation and a later switch.
    settings->setLanguage(QStringLiteral("ru"));
    SettingWidget *settingsWindow = m_core->settingWidget();
    QVERIFY(QTest::qWaitForWindowExposed(settingsWindow));
    // autorizationWidget opens the login window but gives no pointer to it, so it is searched for
    // below.
    m_core->autorizationWidget();
    AutorizationWidget *login = nullptr;
    QTRY_VERIFY((login = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<AutorizationWidget *>(widget);
                window && window->isVisible())
                return window;
        return static_cast<AutorizationWidget *>(nullptr);
    }()));
    QPointer<SurfaceWidget> surface = openFragmentCapture(m_core);
    QVERIFY(surface);
    dragWithPointer(QPoint(100, 100), QPoint(500, 400));
    QTRY_COMPARE(surface->selectRect(), QRect(100, 100, 400, 300));
    QQuickItem *ellipse = nullptr;
    // The toolbar is built after the selection, so the ellipse tool is waited for by name.
    QTRY_VERIFY((ellipse = sceneItem(surface->rootObject(), QStringLiteral("toolEllipse"))));

    // Reads four texts in a fixed order: the settings action, every login title label, the ellipse
    // tooltip and the tray menu's settings entry.
    const auto texts = [&] {
        QStringList shown;
        shown << settingsWindow->findChild<QAction *>(QStringLiteral("actionAccount"))->text();
        for (QLabel *label : login->findChildren<QLabel *>(QStringLiteral("lbTitle")))
            shown << label->text();
        shown << ellipse->property("toolTipText").toString();
        for (QAction *action : m_core->trayIcon()->menu()->actions())
            if (action->objectName() == QLatin1String("actionSetting"))
                shown << action->text();
        return shown;
    };
    // With ZELTO_KEEP_SHOTS the windows are kept as pictures, to look at.
    const auto keepShots = [&](const QString &language) {
        const QString folder = qEnvironmentVariable("ZELTO_KEEP_SHOTS");
        if (folder.isEmpty())
            return;
        const QString prefix = folder + QStringLiteral("/language-") + language;
        settingsWindow->grab().save(prefix + QStringLiteral("-settings.png"));
        login->grab().save(prefix + QStringLiteral("-login.png"));
        QMenu *menu = m_core->trayIcon()->menu();
        // The tray menu is popped up at a fixed point and grabbed, then hidden again.
        menu->popup(QPoint(900, 100));
        QTest::qWait(300);
        menu->grab().save(prefix + QStringLiteral("-tray-menu.png"));
        menu->hide();
        const QPoint tool = surface->mapToGlobal(
            ellipse->mapToScene(QPointF(ellipse->width() / 2, ellipse->height() / 2)).toPoint());
        // The pointer is moved onto the ellipse tool and the test waits before the capture window
        // is grabbed.
        xdotool({"mousemove", QString::number(tool.x()), QString::number(tool.y())});
        QTest::qWait(1500);
        surface->grabWindow().save(prefix + QStringLiteral("-toolbar.png"));
    };
    // QTRY_COMPARE polls, because the windows may be retranslated after setLanguage has returned.
    QTRY_COMPARE(texts(),
                 QStringList({"Авторизация", "Войти в Zelto", "<b>Овал</b>", "Настройки"}));
    keepShots(QStringLiteral("ru"));
    settings->setLanguage(QStringLiteral("en"));
    QTRY_COMPARE(texts(),
                 QStringList({"Authorization", "Start using Zelto", "<b>Oval</b>", "Options"}));
    keepShots(QStringLiteral("en"));
    login->close();
    settingsWindow->close();
    surface->close();
    QTRY_VERIFY(!surface);
}

void TestCaptureEndToEnd::cancelledSaveKeepsTheCapture()
{
    QPointer<SurfaceWidget> surface = openFragmentCapture(m_core);
    QVERIFY(surface);

    xdotool({"mousemove", "80", "90", "mousedown", "1"});
    xdotool({"mousemove", "150", "150"});
    xdotool({"mousemove", "240", "210", "mouseup", "1"});
    // A drag from (80, 90) to (240, 210) gives a 160 by 120 selection.
    QTRY_COMPARE(surface->selectRect(), QRect(80, 90, 160, 120));

    // The dialog is closed without a name: the same capture comes back, selection and all.
    const int asked = m_chooser->asked;
    // An empty answer is taken as the dialog being closed without a name.
    m_chooser->answer.clear();
    xdotool({"keydown", "ctrl"});
    xdotool({"key", "s"});
    xdotool({"keyup", "ctrl"});
    QTRY_COMPARE(m_chooser->asked, asked + 1);
    // A short wait, so that a window closing late would be noticed before the checks below.
    QTest::qWait(300);
    QVERIFY(!surface.isNull());
    QTRY_VERIFY(surface->isVisible());
    QCOMPARE(surface->selectRect(), QRect(80, 90, 160, 120));

    // And it can still be saved.
    m_chooser->answer = m_dir.filePath(QStringLiteral("after-cancel"));
    xdotool({"keydown", "ctrl"});
    xdotool({"key", "s"});
    xdotool({"keyup", "ctrl"});
    QTRY_VERIFY(surface.isNull());
    // The second save, with a name, ends the capture and writes the file with ".png" added.
    QVERIFY(QFile::exists(m_chooser->answer + QStringLiteral(".png")));
}

QTEST_MAIN(TestCaptureEndToEnd)
#include "tst_capturee2e.moc"
