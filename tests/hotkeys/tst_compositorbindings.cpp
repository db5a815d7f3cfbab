#include "hotkeys/compositorbindings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
};

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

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
    const QString own = QStringLiteral("set $mod Mod4\nbindsym $mod+Return exec foot");
    QVERIFY(QDir().mkpath(QFileInfo(CompositorBindings::swayConfig()).absolutePath()));
    {
        QFile config(CompositorBindings::swayConfig());
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(own.toUtf8());
    }
    const CompositorBindings bindings(CompositorBindings::Sway, QStringLiteral("/opt/z/zelto"),
                                      kCaptures);
    QVERIFY(!bindings.isInstalled());
    QVERIFY(bindings.install());
    QVERIFY(bindings.install());
    QVERIFY(bindings.isInstalled());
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
    QCOMPARE(readAll(CompositorBindings::swayConfig()), own + QStringLiteral("\n"));
}

void TestCompositorBindings::kdeComponentNamesEachCapture()
{
    const CompositorBindings bindings(CompositorBindings::Kde, QStringLiteral("/opt/z/zelto"),
                                      kCaptures);
    QVERIFY(bindings.install());
    QVERIFY(bindings.isInstalled());
    const QString text = readAll(CompositorBindings::kdeFile());
    QVERIFY2(text.contains(QStringLiteral("Actions=screen;full-screen\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("[Desktop Action full-screen]\nName=Zelto full-screen\n"
                                          "Exec=/opt/z/zelto -full-screen\n"
                                          "X-KDE-Shortcuts=Meta+K\n")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("quick-screen")));
    QVERIFY(bindings.remove());
    QVERIFY(!bindings.isInstalled());
}

QTEST_GUILESS_MAIN(TestCompositorBindings)
#include "tst_compositorbindings.moc"
