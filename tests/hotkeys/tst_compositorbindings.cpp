/*
 * Tests CompositorBindings, which turns a key combination into the syntax of Sway, GNOME or KDE
 * and installs, detects and removes launch shortcuts for a list of captures. keyNames checks the
 * string conversion alone. The other tests install for one desktop, then read the result back
 * either from the written files or through the desktop's own tools, kreadconfig5 and gsettings,
 * run as child processes by run(). All of them share kCaptures and the program path
 * "/opt/z/zelto", and check that a capture with no keys is left out and that remove() takes back
 * what install() wrote.
 */
#include "hotkeys/compositorbindings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The key names each desktop reads, and the files Zelto writes and takes back.
class TestCompositorBindings : public QObject
{
    Q_OBJECT

private slots:
    void keyNames_data();
    void keyNames();
    void swayIncludeComesAndGoes();
    void kdeComponentNamesEachCapture();
    void kdeComponentReadByKConfig();
    void gnomeShortcutsReadByGsettings();
};

namespace {

// Waits up to 10 seconds and kills the process after that; returns trimmed standard output only,
// so a failed or missing program yields an empty or partial string.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        process.kill();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

const QString kMediaKeys = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");

QString gsettingsGet(const QString &path, const QString &key)
{
    // Uses gsettings' "schema:path" form to address one custom shortcut under the media-keys
    // schema.
    return run(
        QStringLiteral("gsettings"),
        {QStringLiteral("get"), kMediaKeys + QStringLiteral(".custom-keybinding:") + path, key});
}

QString readAll(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file reads as empty.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each capture is a suffix passed to the program plus its keys; "-quick-screen" has none, so the
// tests expect it to be left out of every desktop.
const QList<CompositorBindings::Capture> kCaptures = {
    {QStringLiteral("-screen"), QStringLiteral("Ctrl+Shift+6")},
    {QStringLiteral("-full-screen"), QStringLiteral("Super+K")},
    {QStringLiteral("-quick-screen"), QString()}};

} // namespace

void TestCompositorBindings::keyNames_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("sway");
    QTest::addColumn<QString>("gnome");
    QTest::addColumn<QString>("kde");
    // The same combination in each desktop's spelling: for example "Super+K" becomes "Mod4+k" for
    // Sway, "<Super>k" for GNOME and "Meta+K" for KDE, and Alt is "Mod1" only for Sway.
    QTest::newRow("digit") << "Ctrl+Shift+6"
                           << "Ctrl+Shift+6"
                           << "<Control><Shift>6"
                           << "Ctrl+Shift+6";
    QTest::newRow("letter with the logo key") << "Super+K"
                                              << "Mod4+k"
                                              << "<Super>k"
                                              << "Meta+K";
    QTest::newRow("Alt and a function key") << "Alt+F13"
                                            << "Mod1+F13"
                                            << "<Alt>F13"
                                            << "Alt+F13";
}

void TestCompositorBindings::keyNames()
{
    QFETCH(QString, keys);
    QFETCH(QString, sway);
    QFETCH(QString, gnome);
    QFETCH(QString, kde);
    QCOMPARE(CompositorBindings::swayKeys(keys), sway);
    QCOMPARE(CompositorBindings::gnomeKeys(keys), gnome);
    QCOMPARE(CompositorBindings::kdeKeys(keys), kde);
}

// The user's own config keeps every line of its own; the include is added once and removed.
void TestCompositorBindings::swayIncludeComesAndGoes()
{
    // Written without a final newline; the checks below expect one added before the include line
    // and still present after removal.
    const QString own = QStringLiteral("set $mod Mod4\nbindsym $mod+Return exec foot");
    // Creates the config's folder so the file can be written on a fresh test home.
    QVERIFY(QDir().mkpath(QFileInfo(CompositorBindings::swayConfig()).absolutePath()));
    {
        QFile config(CompositorBindings::swayConfig());
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The inner block closes the file, flushing it before CompositorBindings reads it.
        config.write(own.toUtf8());
    }
    const CompositorBindings bindings(CompositorBindings::Sway, QStringLiteral("/opt/z/zelto"),
                                      kCaptures);
    QVERIFY(!bindings.isInstalled());
    QVERIFY(bindings.install());
    // A second install must succeed without adding the include line a second time.
    QVERIFY(bindings.install());
    QVERIFY(bindings.isInstalled());
    // Only captures with keys get a bindsym line, each running the program followed by the
    // capture's suffix.
    QCOMPARE(readAll(CompositorBindings::swayFile()),
             QStringLiteral("# Zelto's captures, written by Zelto (Settings, Hot Keys).\n"
                            "bindsym Ctrl+Shift+6 exec /opt/z/zelto -screen\n"
                            "bindsym Mod4+k exec /opt/z/zelto -full-screen\n"));
    const QString include = QStringLiteral("include ") + CompositorBindings::swayFile();
    QCOMPARE(readAll(CompositorBindings::swayConfig()),
             own + QStringLiteral("\n") + include + QStringLiteral("\n"));

    QVERIFY(bindings.remove());
    QVERIFY(!bindings.isInstalled());
    QVERIFY(!QFile::exists(CompositorBindings::swayFile()));
    // Removal takes out only the include line and keeps the user's lines.
    QCOMPARE(readAll(CompositorBindings::swayConfig()), own + QStringLiteral("\n"));
}

void TestCompositorBindings::kdeComponentNamesEachCapture()
{
    const CompositorBindings bindings(CompositorBindings::Kde, QStringLiteral("/opt/z/zelto"),
                                      kCaptures);
    QVERIFY(bindings.install());
    QVERIFY(bindings.isInstalled());
    const QString text = readAll(CompositorBindings::kdeFile());
    // Action names are the suffixes without their leading dash, in capture order.
    QVERIFY2(text.contains(QStringLiteral("Actions=screen;full-screen\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("[Desktop Action full-screen]\nName=Zelto full-screen\n"
                                          "Exec=/opt/z/zelto -full-screen\n"
                                          "X-KDE-Shortcuts=Meta+K\n")),
             qPrintable(text));
    // The capture without keys gets no action at all.
    QVERIFY(!text.contains(QStringLiteral("quick-screen")));
    QVERIFY(bindings.remove());
    QVERIFY(!bindings.isInstalled());
}

// KDE's own reader of its configuration files finds each capture's action and keys.
void TestCompositorBindings::kdeComponentReadByKConfig()
{
    const CompositorBindings bindings(CompositorBindings::Kde, QStringLiteral("/opt/z/zelto"),
                                      kCaptures);
    QVERIFY(bindings.install());
    const auto read = [](const QString &group, const QString &key) {
        return run(QStringLiteral("kreadconfig5"),
                   {QStringLiteral("--file"), CompositorBindings::kdeFile(),
                    QStringLiteral("--group"), group, QStringLiteral("--key"), key});
    };
    // kreadconfig5 parses the file the way KDE does, so these checks cover the file's group and
    // key syntax, not just its text.
    QCOMPARE(read(QStringLiteral("Desktop Entry"), QStringLiteral("Actions")),
             QStringLiteral("screen;full-screen"));
    QCOMPARE(
        read(QStringLiteral("Desktop Entry"), QStringLiteral("X-KDE-GlobalAccel-CommandShortcut")),
        QStringLiteral("true"));
    QCOMPARE(read(QStringLiteral("Desktop Action screen"), QStringLiteral("X-KDE-Shortcuts")),
             QStringLiteral("Ctrl+Shift+6"));
    QCOMPARE(read(QStringLiteral("Desktop Action full-screen"), QStringLiteral("Exec")),
             QStringLiteral("/opt/z/zelto -full-screen"));
    QCOMPARE(read(QStringLiteral("Desktop Action full-screen"), QStringLiteral("X-KDE-Shortcuts")),
             QStringLiteral("Meta+K"));
    QVERIFY(bindings.remove());
}

// GNOME's custom shortcuts through the real gsettings and GNOME's media-keys schema (stored in
// a key file under the test's own config folder): the user's own shortcut stays, Zelto's come
// with their name, command and keys, and go again.
void TestCompositorBindings::gnomeShortcutsReadByGsettings()
{
    // Set in this process before any gsettings call, so every child run() starts inherits it and
    // gsettings stores settings in a key file instead of the usual backend.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    const QString own =
        QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");
    // Seeds one shortcut of the user's own that install() and remove() must leave in place.
    run(QStringLiteral("gsettings"),
        {QStringLiteral("set"), kMediaKeys, QStringLiteral("custom-keybindings"),
         QStringLiteral("['%1']").arg(own)});
    // Checks the seeding worked, so a later failure points at CompositorBindings and not at the
    // setup.
    QCOMPARE(run(QStringLiteral("gsettings"),
                 {QStringLiteral("get"), kMediaKeys, QStringLiteral("custom-keybindings")}),
             QStringLiteral("['%1']").arg(own));

    const CompositorBindings bindings(CompositorBindings::Gnome, QStringLiteral("/opt/z/zelto"),
                                      kCaptures);
    QVERIFY(!bindings.isInstalled());
    QVERIFY(bindings.install());
    QVERIFY(bindings.isInstalled());
    const QString screen = QStringLiteral(
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/zelto-screen/");
    const QString full = QStringLiteral(
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/zelto-full-screen/");
    // Zelto's entries are appended after the user's, one per capture with keys, each under "zelto"
    // plus the capture's suffix.
    QCOMPARE(run(QStringLiteral("gsettings"),
                 {QStringLiteral("get"), kMediaKeys, QStringLiteral("custom-keybindings")}),
             QStringLiteral("['%1', '%2', '%3']").arg(own, screen, full));
    QCOMPARE(gsettingsGet(screen, QStringLiteral("binding")),
             QStringLiteral("'<Control><Shift>6'"));
    QCOMPARE(gsettingsGet(screen, QStringLiteral("command")),
             QStringLiteral("'/opt/z/zelto -screen'"));
    QCOMPARE(gsettingsGet(full, QStringLiteral("binding")), QStringLiteral("'<Super>k'"));
    QCOMPARE(gsettingsGet(full, QStringLiteral("name")), QStringLiteral("'Zelto full-screen'"));
    // Installing again leaves one entry each.
    QVERIFY(bindings.install());
    QCOMPARE(run(QStringLiteral("gsettings"),
                 {QStringLiteral("get"), kMediaKeys, QStringLiteral("custom-keybindings")}),
             QStringLiteral("['%1', '%2', '%3']").arg(own, screen, full));

    QVERIFY(bindings.remove());
    QVERIFY(!bindings.isInstalled());
    // Removal leaves exactly the user's entry.
    QCOMPARE(run(QStringLiteral("gsettings"),
                 {QStringLiteral("get"), kMediaKeys, QStringLiteral("custom-keybindings")}),
             QStringLiteral("['%1']").arg(own));
}

// Runs the slots with a core application only, since no window or display is needed here.
QTEST_GUILESS_MAIN(TestCompositorBindings)
#include "tst_compositorbindings.moc"
