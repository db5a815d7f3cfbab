/*
 * Starts the built program in its own folder under a temporary directory and checks, through the
 * text it traces, that combinations pressed on the test display run the matching capture slots.
 * Each test makes a ZeltoProcess through startZelto, starts it, and waits for the line that comes
 * just before the main event loop. It then presses combinations with pressKeys and counts the slot
 * signatures in the trace. One test writes a settings database into the data folder before start,
 * so stored hotkeys are read. Another grabs a combination with a KeyGrabber first, so the program
 * finds it taken.
 */
#include "hotkeys/keygrabber.h"
#include "support/zeltoprocess.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/keysym.h>

#include <memory>

namespace {

// The trace holds one of these signatures for each call of the capture slot, so counting them in
// the trace counts the calls.
const QString kFragment = QStringLiteral("void Core::fragmentScreen()");
const QString kQuick = QStringLiteral("void Core::quickScreen()");
const QString kFull = QStringLiteral("void Core::fullScreen()");
// defaultsFire finds all three registrations in the trace as soon as this line appears, so presses
// sent after it can reach the grabbed keys.
const QString kLoopStarted = QStringLiteral("About to start main event loop");
// The modifier mask of the default hotkeys, used for the competing grabs in KeyGrabber::grab.
constexpr quint16 kShiftCtrl = KeyGrabber::Shift | KeyGrabber::Control;

// A settings file as an earlier run leaves it, with the hotkey rows a test wants.
bool writeSettings(const QString &dataFolder, const QList<QPair<QString, QString>> &rows)
{
    // The result is not checked; if the folder cannot be made, db.open() fails and the function
    // returns false.
    QDir().mkpath(dataFolder);
    bool written = true;
    {
        // db and query live in this inner block so they are gone before removeDatabase, which Qt
        // needs in order to drop a connection that is no longer in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        db.setDatabaseName(dataFolder + QStringLiteral("setting"));
        written = db.open();
        QSqlQuery query(db);
        // Because && short-circuits, a step runs only while every step before it succeeded, and
        // any one failure makes the function return false.
        written =
            written &&
            query.exec(QStringLiteral("CREATE TABLE Settings (name VARCHAR PRIMARY KEY NOT NULL, "
                                      "value TEXT)"));
        for (const auto &row : rows) {
            query.prepare(QStringLiteral("INSERT INTO Settings (name, value) VALUES (?, ?)"));
            query.addBindValue(row.first);
            query.addBindValue(row.second);
            written = written && query.exec();
        }
    }
    // Drops the named connection, so the next call can add the "seed" connection again.
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    return written;
}

} // namespace

// The built program on the test display: real key presses through XTEST reach Core's capture
// slots, as its trace shows.
class TestGlobalHotkeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultsFire_data();
    void defaultsFire();
    void storedChoicesAreHonoured();
    void takenCombinationIsReported();

private:
    std::unique_ptr<ZeltoProcess> startZelto();

    QTemporaryDir m_dir;
    int m_roots = 0;
};

std::unique_ptr<ZeltoProcess> TestGlobalHotkeys::startZelto()
{
    // ++m_roots gives each started program its own numbered subfolder (1, 2, ...), so a settings
    // file seeded for one test is never read by another.
    auto zelto = std::make_unique<ZeltoProcess>(m_dir.filePath(QString::number(++m_roots)));
    zelto->useDisplay();
    return zelto;
}

void TestGlobalHotkeys::initTestCase()
{
    // Fails early with a message instead of timing out on every press later.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the X display that ./test starts");
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty());
}

void TestGlobalHotkeys::defaultsFire_data()
{
    QTest::addColumn<bool>("numLock");
    QTest::addColumn<bool>("capsLock");

    QTest::newRow("no lock") << false << false;
    QTest::newRow("NumLock on") << true << false;
    QTest::newRow("CapsLock on") << false << true;
    QTest::newRow("NumLock and CapsLock on") << true << true;
}

void TestGlobalHotkeys::defaultsFire()
{
    QFETCH(bool, numLock);
    QFETCH(bool, capsLock);

    auto zelto = startZelto();
    zelto->start({});
    QVERIFY(zelto->waitForTrace(kLoopStarted));
    // One registration for each of the three default hotkeys.
    QCOMPARE(zelto->trace().count(QStringLiteral("hotkey registered")), 3);

    const QStringList captures = {kFragment, kQuick, kFull};
    // Returns the call counts in the order of captures, for example {1, 0, 0} after the fragment
    // press.
    auto calls = [&zelto, &captures] {
        const QString trace = zelto->trace();
        QVector<int> counts;
        for (const QString &capture : captures)
            counts << trace.count(capture);
        return counts;
    };
    // keys[i] belongs to captures[i]: 6 is the fragment hotkey, 8 the quick one and 7 the
    // full-screen one.
    const char *const keys[] = {"shift+ctrl+6", "shift+ctrl+8", "shift+ctrl+7"};

    // Constructed from the row's two flags; it lives until the end of the test, over all three
    // presses.
    LocksOn locks(numLock, capsLock);
    QVector<int> expected = {0, 0, 0};
    for (int i = 0; i < captures.size(); ++i) {
        QVERIFY(pressKeys(QLatin1String(keys[i])));
        // Each press calls its own slot once and no other.
        ++expected[i];
        // calls() is evaluated again and again until it equals expected, or fails after 10
        // seconds. After the second press expected is {1, 1, 0}, so a press that reaches the wrong
        // slot, or the same slot twice, leaves the counts different.
        QTRY_COMPARE_WITH_TIMEOUT(calls(), expected, 10000);
    }
}

void TestGlobalHotkeys::storedChoicesAreHonoured()
{
    auto zelto = startZelto();
    // The quick hotkey is switched off; the fragment one uses Option, which once never fired.
    QVERIFY(writeSettings(zelto->dataFolder(), {{"fragmentScreen", "1"},
                                                {"quickFragmentScreen", "0"},
                                                {"snapshotFull", "1"},
                                                {"keyFragmentScreen", "⌥ + ⇧ + K"},
                                                {"keyQuickFragmentScreen", "⇧ + ⌘ + 8"},
                                                {"keySnapshotScreen", "⇧ + ⌘ + 7"}}));
    zelto->start({});
    QVERIFY(zelto->waitForTrace(kLoopStarted));

    // A switched-off hotkey is not even grabbed: another program can have it.
    KeyGrabber other;
    // This grab succeeds only because the program holds no grab on Shift+Ctrl+8, whose stored row
    // is 0.
    QVERIFY(other.grab(XK_8, kShiftCtrl));
    QVERIFY(pressKeys(QStringLiteral("shift+ctrl+8")));
    QTRY_COMPARE(other.presses(), 1);

    // Alt+Shift+K is the stored text ⌥ + ⇧ + K, not a default, so this firing shows that the
    // stored text was read.
    QVERIFY(pressKeys(QStringLiteral("alt+shift+k")));
    QVERIFY(zelto->waitForTrace(kFragment));
    QVERIFY(pressKeys(QStringLiteral("shift+ctrl+7")));
    QVERIFY(zelto->waitForTrace(kFull));
    QCOMPARE(zelto->trace().count(kQuick), 0);
}

void TestGlobalHotkeys::takenCombinationIsReported()
{
    KeyGrabber other;
    // Grabbed before the program starts, so the program's own grab of Shift+Ctrl+7, the
    // full-screen default, is refused.
    QVERIFY(other.grab(XK_7, kShiftCtrl));

    auto zelto = startZelto();
    zelto->start({});
    QVERIFY(zelto->waitForTrace(kLoopStarted));
    QVERIFY(zelto->waitForTrace(
        QStringLiteral("hotkey already taken by another program: \"Shift + Ctrl + 7\"")));
    QVERIFY(zelto->waitForTrace(QStringLiteral("reporting taken hotkeys: \"Shift + Ctrl + 7\"")));

    // The other hotkeys are unaffected; the taken one stays with its owner.
    QVERIFY(pressKeys(QStringLiteral("shift+ctrl+7")));
    // other receives the press, so the program did not take the grab over.
    QTRY_COMPARE(other.presses(), 1);
    QVERIFY(pressKeys(QStringLiteral("shift+ctrl+6")));
    QVERIFY(zelto->waitForTrace(kFragment));
    QCOMPARE(zelto->trace().count(kFull), 0);
}

QTEST_MAIN(TestGlobalHotkeys)
#include "tst_globalhotkeys.moc"
