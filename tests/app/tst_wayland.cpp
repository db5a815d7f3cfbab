#include "hotkeys/compositorbindings.h"
#include "platform/platform.h"
#include "platform/waylandscreencopy.h"
#include "support/patternsurface.h"
#include "support/pixelpattern.h"
#include "support/rfbpointer.h"
#include "support/zeltoprocess.h"
#include "windows/settings/hotkeypage.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <signal.h>

// Zelto in a real Wayland session (tests/support/waylandsession: headless sway, the desktop
// portal, wayvnc's virtual pointer): a compositor binding starts the capture, the frozen
// screen comes through sway's screencopy or the portal, and the selection lands on the
// Wayland clipboard.
namespace {

const QString kLoopStarted = QStringLiteral("About to start main event loop");

QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs = 5000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    return process.readAllStandardOutput();
}

// Keys through the virtual keyboard; without the delay the compositor misses the first one.
void wtype(const QStringList &arguments)
{
    run(QStringLiteral("wtype"),
        QStringList{QStringLiteral("-s"), QStringLiteral("100")} + arguments);
    QTest::qWait(100);
}

// The windows of a process as sway lists them.
QList<QJsonObject> windowsOf(qint64 pid, const QJsonObject &node)
{
    QList<QJsonObject> found;
    if (node.value(QStringLiteral("pid")).toDouble() == double(pid))
        found << node;
    for (const char *children : {"nodes", "floating_nodes"})
        for (const QJsonValue &child : node.value(QLatin1String(children)).toArray())
            found << windowsOf(pid, child.toObject());
    return found;
}

bool hasFullScreenWindow(qint64 pid)
{
    const QJsonObject tree =
        QJsonDocument::fromJson(run(QStringLiteral("swaymsg"), {"-r", "-t", "get_tree"})).object();
    for (const QJsonObject &window : windowsOf(pid, tree))
        if (window.value(QStringLiteral("fullscreen_mode")).toInt() == 1 &&
            window.value(QStringLiteral("visible")).toBool())
            return true;
    return false;
}

// The headless output draws the pointer into its frames (the portal's shots and screencopy's
// alike): tests park it in the bottom-right corner, where its arrow leaves the screen, and
// compare all but that corner.
const QRect kPointerCorner(1920 - 32, 1080 - 32, 32, 32);

bool parkPointer(RfbPointer &pointer)
{
    if (!pointer.connectTo(quint16(qEnvironmentVariableIntValue("ZELTO_VNC_PORT"))))
        return false;
    // A move to where the pointer was last sent is dropped: step beside the corner first.
    pointer.move(QPoint(1900, 1060));
    pointer.move(QPoint(1919, 1079));
    QTest::qWait(100);
    return true;
}

// Pattern mismatches of a whole-output shot outside the pointer's corner.
int screenMismatches(const QImage &shot)
{
    if (shot.size() != QSize(1920, 1080))
        return -1;
    const QRect top(0, 0, 1920, kPointerCorner.top());
    const QRect left(0, kPointerCorner.top(), kPointerCorner.left(), kPointerCorner.height());
    return patternMismatches(shot.copy(top), top) + patternMismatches(shot.copy(left), left);
}

QString swayConfigText()
{
    QFile file(CompositorBindings::swayConfig());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QImage clipboardImage()
{
    if (!run(QStringLiteral("wl-paste"), {"--list-types"}).contains("image/png"))
        return QImage();
    return QImage::fromData(run(QStringLiteral("wl-paste"), {"--type", "image/png"}), "PNG");
}

// A settings file of a logged-in user, as an earlier run leaves it.
bool writeLoggedInSettings(const QString &dataFolder)
{
    QDir().mkpath(dataFolder);
    bool written = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        db.setDatabaseName(dataFolder + QStringLiteral("setting"));
        QSqlQuery query(db);
        written = db.open() &&
                  query.exec(QStringLiteral("CREATE TABLE Settings (name VARCHAR PRIMARY KEY NOT "
                                            "NULL, value TEXT)")) &&
                  query.exec(QStringLiteral(
                      "INSERT INTO Settings (name, value) VALUES ('token', 'wayland-token')"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    return written;
}

} // namespace

class TestWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void screencopyReadsNativeWindowExactly();
    void rotatedOutputFallsBackToPortal();
    void layoutPlacesEachOutput();
    void scaledOutput_data();
    void scaledOutput();
    void grabPathFollowsCompositor_data();
    void grabPathFollowsCompositor();
    void bindingCapturesWaylandWindowToClipboard_data();
    void bindingCapturesWaylandWindowToClipboard();
    void hotkeyPageInstallsDesktopShortcuts();
    void missingPortalIsNamed_data();
    void missingPortalIsNamed();

private:
    std::unique_ptr<ZeltoProcess> startZelto(const QString &name, const QStringList &arguments,
                                             const QString &grabPath = QString());

    QTemporaryDir m_dir;
    std::unique_ptr<PatternSurface> m_window;
};

std::unique_ptr<ZeltoProcess>
TestWayland::startZelto(const QString &name, const QStringList &arguments, const QString &grabPath)
{
    auto zelto = std::make_unique<ZeltoProcess>(m_dir.filePath(name));
    if (!writeLoggedInSettings(zelto->dataFolder()))
        return nullptr;
    zelto->setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    if (!grabPath.isEmpty())
        zelto->setEnvironment(QStringLiteral("ZELTO_WAYLAND_GRAB"), grabPath);
    zelto->start(arguments);
    return zelto;
}

void TestWayland::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("wayland") &&
                 !qEnvironmentVariableIsEmpty("SWAYSOCK"),
             "needs the headless sway session of tests/support/waylandsession");
    m_window = std::make_unique<PatternSurface>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(m_window->size(), QSize(1920, 1080));
    QTest::qWait(200);
}

// sway's own copy of the output, read by the same code Zelto's grab uses, holds the window's
// pixels exactly, at their places.
void TestWayland::screencopyReadsNativeWindowExactly()
{
    RfbPointer pointer;
    QVERIFY2(parkPointer(pointer), qPrintable(pointer.error()));
    WaylandScreencopy screencopy;
    QVERIFY(screencopy.connectToCompositor());
    QVERIFY(screencopy.globals().contains(QLatin1String(WaylandScreencopy::kManagerGlobal)));
    const QList<WaylandScreencopy::Output> outputs = screencopy.capture();
    QVERIFY2(outputs.size() == 1, qPrintable(screencopy.error()));
    QCOMPARE(outputs.first().geometry, QRect(0, 0, 1920, 1080));
    QCOMPARE(outputs.first().scale, 1);
    const QImage shot = outputs.first().image;
    QCOMPARE(shot.size(), QSize(1920, 1080));
    QCOMPARE(screenMismatches(shot), 0);
    // Opaque, though the compositor leaves the pad byte of its pixels undefined.
    QCOMPARE(qAlpha(shot.pixel(1919, 1079)), 255);

    QRect area;
    QCOMPARE(WaylandScreencopy::layout(outputs, &area), shot);
    QCOMPARE(area, QRect(0, 0, 1920, 1080));
    QVERIFY(WaylandScreencopy::layout({}, &area).isNull());
    QVERIFY(area.isEmpty());
    // A second capture over the same connection.
    QCOMPARE(screenMismatches(screencopy.capture().value(0).image), 0);
}

// A copy screencopy is not used for (a rotated output is left to the portal) still gives
// the frozen screen, through the portal.
void TestWayland::rotatedOutputFallsBackToPortal()
{
    RfbPointer pointer;
    QVERIFY2(parkPointer(pointer), qPrintable(pointer.error()));
    // The rotation pulls the pointer inside the narrower output; it goes back to its corner.
    const auto restore = qScopeGuard([this, &pointer] {
        run(QStringLiteral("swaymsg"), {"output", "HEADLESS-1", "transform", "normal"});
        QTRY_COMPARE(m_window->size(), QSize(1920, 1080));
        pointer.move(QPoint(1900, 1060));
        pointer.move(QPoint(1919, 1079));
        QTest::qWait(200);
    });
    run(QStringLiteral("swaymsg"), {"output", "HEADLESS-1", "transform", "90"});
    QTRY_COMPARE(desktopGeometry(), QRect(0, 0, 1080, 1920));
    QTRY_COMPARE(m_window->size(), QSize(1080, 1920));
    QTest::qWait(300);

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("screencopy: a rotated output")));
    const QImage shot = grabDesktopArea(desktopGeometry());
    QVERIFY2(!shot.isNull(), qPrintable(lastGrabError()));
    QCOMPARE(shot.size(), QSize(1080, 1920));
    // The pattern window's picture, upright; the pointer was parked in the corner that the
    // rotation moved to the right edge.
    const QRect top(0, 0, 1040, 1040);
    QCOMPARE(patternMismatches(shot.copy(top), top), 0);
}

// Two outputs side by side, the right one at scale 2 and lower: one picture at the highest
// scale, each frame at its logical place, the gap black.
void TestWayland::layoutPlacesEachOutput()
{
    WaylandScreencopy::Output left;
    left.image = patternImage(QRect(0, 0, 100, 60));
    left.geometry = QRect(-100, 0, 100, 60);
    WaylandScreencopy::Output right;
    right.image = QImage(80, 80, QImage::Format_RGB32);
    right.image.fill(QColor(10, 200, 30));
    right.scale = 2;
    right.geometry = QRect(0, 20, 40, 40);

    QRect area;
    const QImage picture = WaylandScreencopy::layout({left, right}, &area);
    QCOMPARE(area, QRect(-100, 0, 140, 60));
    QCOMPARE(picture.size(), QSize(280, 120));
    // The scale-1 frame doubled: each of its pixels over 2 x 2.
    QCOMPARE(picture.pixel(0, 0), left.image.pixel(0, 0));
    QCOMPARE(picture.pixel(199, 119), left.image.pixel(99, 59));
    QCOMPARE(picture.pixel(37, 52), left.image.pixel(18, 26));
    // The scale-2 frame as it is, below the gap.
    QCOMPARE(picture.pixel(200, 40), qRgb(10, 200, 30));
    QCOMPARE(picture.pixel(279, 119), qRgb(10, 200, 30));
    QCOMPARE(picture.pixel(250, 39), qRgb(0, 0, 0));
}

void TestWayland::scaledOutput_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("path");
    // The layout in logical pixels, the frame at the output's full resolution.
    QTest::newRow("scale 2: screencopy")
        << "2" << QRect(0, 0, 960, 540) << qreal(2) << "frozen screen through screencopy";
    // The output announces scale 2 and a logical size of its own: the frame cannot be placed
    // from what screencopy knows, the portal's shot can.
    QTest::newRow("scale 1.5: the portal") << "1.5" << QRect(0, 0, 1280, 720) << qreal(1.5)
                                           << "frozen screen through the desktop portal";
}

void TestWayland::scaledOutput()
{
    QFETCH(QString, scale);
    QFETCH(QRect, desktop);
    QFETCH(qreal, ratio);
    QFETCH(QString, path);

    RfbPointer pointer;
    QVERIFY2(parkPointer(pointer), qPrintable(pointer.error()));
    const auto restore = qScopeGuard([this, &pointer] {
        run(QStringLiteral("swaymsg"), {"output", "HEADLESS-1", "scale", "1"});
        QTRY_COMPARE(desktopGeometry(), QRect(0, 0, 1920, 1080));
        QTRY_COMPARE(m_window->size(), QSize(1920, 1080));
        pointer.move(QPoint(1900, 1060));
        pointer.move(QPoint(1919, 1079));
        QTest::qWait(200);
    });
    run(QStringLiteral("swaymsg"), {"output", "HEADLESS-1", "scale", scale});
    QTRY_COMPARE(desktopGeometry(), desktop);
    QTRY_COMPARE(m_window->size(), desktop.size());
    QTest::qWait(300);

    QTest::ignoreMessage(QtDebugMsg, qPrintable(path));
    if (path.contains(QLatin1String("portal")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("do not match")));
    const QImage shot = grabDesktopArea(desktop);
    QVERIFY2(!shot.isNull(), qPrintable(lastGrabError()));
    QCOMPARE(shot.size(), QSize(1920, 1080));
    QCOMPARE(shot.devicePixelRatio(), ratio);
    if (ratio == 2) {
        // The window draws each pattern pixel over 2 x 2 device pixels.
        int wrong = 0;
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1920; ++x)
                wrong += (shot.pixel(x, y) & 0xffffff) != (patternAt(x / 2, y / 2) & 0xffffff);
        QCOMPARE(wrong, 0);
    }
}

// Screencopy where the compositor advertises it, the portal where it does not (GNOME, KDE)
// or where ZELTO_WAYLAND_GRAB=portal asks for it.
void TestWayland::grabPathFollowsCompositor_data()
{
    QTest::addColumn<QStringList>("globals");
    QTest::addColumn<QByteArray>("forced");
    QTest::addColumn<bool>("screencopy");

    WaylandScreencopy live;
    QVERIFY(live.connectToCompositor());
    const QStringList sway = live.globals();
    QStringList hidden = sway;
    hidden.removeAll(QLatin1String(WaylandScreencopy::kManagerGlobal));
    QVERIFY(hidden.size() < sway.size() && hidden.contains(QStringLiteral("wl_output")));

    QTest::newRow("sway") << sway << QByteArray() << true;
    QTest::newRow("sway, portal forced") << sway << QByteArray("portal") << false;
    QTest::newRow("sway, portal forced in capitals") << sway << QByteArray("PORTAL") << false;
    QTest::newRow("global hidden") << hidden << QByteArray() << false;
    QTest::newRow("global hidden, screencopy asked") << hidden << QByteArray("screencopy") << false;
    QTest::newRow("no globals") << QStringList() << QByteArray() << false;
}

void TestWayland::grabPathFollowsCompositor()
{
    QFETCH(QStringList, globals);
    QFETCH(QByteArray, forced);
    QFETCH(bool, screencopy);
    QCOMPARE(WaylandScreencopy::chosenFor(globals, forced), screencopy);
}

void TestWayland::bindingCapturesWaylandWindowToClipboard_data()
{
    QTest::addColumn<QString>("grabPath");
    QTest::addColumn<QString>("trace");
    QTest::newRow("screencopy") << QString() << "frozen screen through screencopy";
    QTest::newRow("portal forced") << "portal"
                                   << "frozen screen through the desktop portal";
}

void TestWayland::bindingCapturesWaylandWindowToClipboard()
{
    QFETCH(QString, grabPath);
    QFETCH(QString, trace);
    const QString name =
        QStringLiteral("bound-") +
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    std::unique_ptr<ZeltoProcess> zelto = startZelto(name, {}, grabPath);
    QVERIFY(zelto);
    QVERIFY2(zelto->waitForTrace(kLoopStarted), qPrintable(zelto->trace()));

    // Zelto's own sway bindings; each hands its capture to the running instance (the one
    // whose runtime folder the launcher is given).
    const QString root = m_dir.filePath(name);
    const CompositorBindings bindings(
        CompositorBindings::Sway,
        QStringLiteral("env XDG_RUNTIME_DIR=%1/runtime %2").arg(root, QStringLiteral(ZELTO_BINARY)),
        {{QStringLiteral("-screen"), QStringLiteral("Ctrl+Shift+6")},
         {QStringLiteral("-full-screen"), QStringLiteral("Ctrl+Shift+7")}});
    QVERIFY(bindings.install());
    const auto removeBindings = qScopeGuard([&bindings] { bindings.remove(); });
    QVERIFY(bindings.isInstalled());
    const QString include = QStringLiteral("include ") + CompositorBindings::swayFile();
    QVERIFY(swayConfigText().contains(include));
    RfbPointer pointer;
    QVERIFY2(parkPointer(pointer), qPrintable(pointer.error()));
    wtype({"-M", "ctrl", "-M", "shift", "-k", "6", "-m", "shift", "-m", "ctrl"});
    QVERIFY2(zelto->waitForTrace(QStringLiteral("void Core::fragmentScreen()")),
             qPrintable(zelto->trace()));
    QVERIFY2(zelto->waitForTrace(trace), qPrintable(zelto->trace()));
    QTRY_VERIFY_WITH_TIMEOUT(hasFullScreenWindow(zelto->processId()), 10000);
    QTest::qWait(300);

    const QRect selection(110, 130, 120, 70);
    pointer.drag(selection.topLeft(), selection.topLeft() + QPoint(120, 70));
    wtype({"-M", "ctrl", "-k", "c", "-m", "ctrl"});

    QTRY_VERIFY_WITH_TIMEOUT(!hasFullScreenWindow(zelto->processId()), 5000);
    QImage copied;
    QTRY_VERIFY_WITH_TIMEOUT(!(copied = clipboardImage()).isNull(), 5000);
    QCOMPARE(copied.size(), selection.size());
    QCOMPARE(patternMismatches(copied, selection), 0);

    // Removed, the binding no longer reaches Zelto.
    QVERIFY(bindings.remove());
    QVERIFY(!bindings.isInstalled());
    QVERIFY(!swayConfigText().contains(include));
    const QString before = zelto->trace();
    wtype({"-M", "ctrl", "-M", "shift", "-k", "6", "-m", "shift", "-m", "ctrl"});
    QTest::qWait(1000);
    QCOMPARE(zelto->trace().count(QStringLiteral("void Core::fragmentScreen()")),
             before.count(QStringLiteral("void Core::fragmentScreen()")));
}

// The page's button puts the captures into sway and takes them out again.
void TestWayland::hotkeyPageInstallsDesktopShortcuts()
{
    HotkeyPage page(nullptr);
    page.load();
    auto *button = page.findChild<QPushButton *>(QStringLiteral("pbDesktopShortcuts"));
    QVERIFY2(button, "the page offers desktop shortcuts in a Wayland session");
    QVERIFY(!QFile::exists(CompositorBindings::swayFile()));
    button->click();
    QVERIFY(QFile::exists(CompositorBindings::swayFile()));
    QVERIFY(swayConfigText().contains(QStringLiteral("include ") + CompositorBindings::swayFile()));
    QCOMPARE(button->text(), QStringLiteral("Remove"));
    button->click();
    QVERIFY(!QFile::exists(CompositorBindings::swayFile()));
    QVERIFY(!swayConfigText().contains(QStringLiteral("zelto-bindings")));
    QCOMPARE(button->text(), QStringLiteral("Install"));
}

void TestWayland::missingPortalIsNamed_data()
{
    QTest::addColumn<QString>("bus");
    QTest::addColumn<QString>("capture");
    QTest::addColumn<QString>("message");
    QTest::newRow("no session bus") << "unix:path=/nonexistent/bus"
                                    << "-screen"
                                    << "there is no D-Bus session bus";
    QTest::newRow("a bus without the portal") << "private"
                                              << "-screen"
                                              << "no desktop portal answers";
    QTest::newRow("the portal's back end does not answer") << "stopped back end"
                                                           << "-screen"
                                                           << "did not answer";
    // The quick capture uploads at once: nothing black may go.
    QTest::newRow("quick capture, a bus without the portal") << "private"
                                                             << "-quick-screen"
                                                             << "no desktop portal answers";
}

void TestWayland::missingPortalIsNamed()
{
    QFETCH(QString, bus);
    QFETCH(QString, capture);
    QFETCH(QString, message);

    qint64 daemon = 0;
    const auto stopDaemon = qScopeGuard([&daemon] {
        if (daemon > 0)
            ::kill(pid_t(daemon), SIGTERM);
    });
    if (bus == QLatin1String("private")) {
        // A bus that activates nothing: the portal is not there to start.
        QFile config(m_dir.filePath(QStringLiteral("bare-bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                     "<auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        config.close();
        const QStringList lines =
            QString::fromUtf8(
                run(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--fork"),
                     QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")}))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        bus = lines.at(0);
        daemon = lines.at(1).toLongLong();
    }
    const pid_t backend = pid_t(qEnvironmentVariableIntValue("ZELTO_PORTAL_BACKEND_PID"));
    const bool stopBackend = bus == QLatin1String("stopped back end");
    if (stopBackend) {
        QVERIFY(backend > 0);
        QCOMPARE(::kill(backend, SIGSTOP), 0);
    }
    const auto resumeBackend = qScopeGuard([stopBackend, backend] {
        if (stopBackend)
            ::kill(backend, SIGCONT);
    });
    auto zelto = std::make_unique<ZeltoProcess>(m_dir.filePath(QTest::currentDataTag()));
    QVERIFY(writeLoggedInSettings(zelto->dataFolder()));
    zelto->setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // sway would copy the screen itself: the portal is what these cases take away.
    zelto->setEnvironment(QStringLiteral("ZELTO_WAYLAND_GRAB"), QStringLiteral("portal"));
    if (!stopBackend)
        zelto->setEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    zelto->start({capture});
    QVERIFY2(zelto->waitForTrace(message), qPrintable(zelto->trace()));
    QVERIFY(QDir(zelto->dataFolder() + QStringLiteral("tmp")).entryList(QDir::Files).isEmpty());
    // The capture window never covers the screen with a picture that is not there.
    QTest::qWait(300);
    QVERIFY(!hasFullScreenWindow(zelto->processId()));
    zelto->stop();
}

QTEST_MAIN(TestWayland)
#include "tst_wayland.moc"
