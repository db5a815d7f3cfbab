/*
 * Exercises GlobalShortcut and the HookKeybord registry on the real X display. Each test sets a
 * key sequence, presses it with pressKeys and counts the activated signals with QSignalSpy. A
 * KeyGrabber either grabs a combination first, to make it taken, or tries to grab it afterwards,
 * to learn whether it was given back. initTestCase routes every logged message into m_trace
 * through traceSink, cleanupTestCase undoes that, and traced counts the matching lines. The
 * registry tests reset Setting to its defaults, register with updateHootKey and release with
 * stopHook.
 */
#include "common/zeltoresources.h"
#include "hotkeys/globalshortcut.h"
#include "hotkeys/hookkeybord.h"
#include "hotkeys/keygrabber.h"
#include "hotkeys/x11keyboard.h"
#include "settings/setting.h"

#include <QApplication>
#include <QStandardPaths>
#include <QtTest>

#include <X11/keysym.h>

#include <memory>

namespace {

constexpr quint16 kShiftCtrl = KeyGrabber::Shift | KeyGrabber::Control;
// Checked against X11Keyboard::modifierBits() in initTestCase, so the lock-variant grabs below
// match how this display maps NumLock.
constexpr quint16 kNumLock = 16; // Mod2 on the test display

// Null outside the span from initTestCase to cleanupTestCase; while it is null, collectTrace drops
// messages.
QStringList *traceSink = nullptr;

// The previous handler is not called from here, so while it is installed, logged messages go only
// into m_trace.
void collectTrace(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (traceSink)
        *traceSink << message;
}

} // namespace

// Real grabs on the test display, pressed through XTEST. A second X connection stands in for
// the other programs: whether it can grab a combination tells who holds it.
class TestGlobalShortcut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firesWhateverTheLocks_data();
    void firesWhateverTheLocks();
    void otherModifiersDoNotFire();
    void disablingAndDeletingGiveTheKeyBack();
    void takenByAnotherProgram();
    void oneCombinationTwoShortcuts();
    void nothingToGrab();
    void registryReportsAndStops();
    void registryReportsTakenOnce();

private:
    // Counts the collected lines that contain text, case-sensitively. A line counts once, however
    // often the text appears in it.
    int traced(const QString &text) const { return m_trace.filter(text).size(); }

    QStringList m_trace;
    // Kept so that cleanupTestCase can put back whatever handler was installed before.
    QtMessageHandler m_previousHandler = nullptr;
};

void TestGlobalShortcut::initTestCase()
{
    QVERIFY2(X11Keyboard::isAvailable(), "needs the X display that ./test starts");
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty());
    QCOMPARE(X11Keyboard::modifierBits().numLock, kNumLock);
    initZeltoResources();
    traceSink = &m_trace;
    // traceSink is set before the handler goes in, so the first message collected already has a
    // list to go to.
    m_previousHandler = qInstallMessageHandler(collectTrace);
}

void TestGlobalShortcut::cleanupTestCase()
{
    // The handler is restored before the sink is cleared, so collectTrace never runs with a null
    // sink while it is still installed.
    qInstallMessageHandler(m_previousHandler);
    traceSink = nullptr;
}

void TestGlobalShortcut::firesWhateverTheLocks_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("numLock");
    QTest::addColumn<bool>("capsLock");

    QTest::newRow("no lock") << "Shift+Ctrl+6"
                             << "shift+ctrl+6" << false << false;
    QTest::newRow("NumLock") << "Shift+Ctrl+6"
                             << "shift+ctrl+6" << true << false;
    QTest::newRow("CapsLock") << "Shift+Ctrl+6"
                              << "shift+ctrl+6" << false << true;
    QTest::newRow("NumLock and CapsLock") << "Shift+Ctrl+6"
                                          << "shift+ctrl+6" << true << true;
    QTest::newRow("Alt, with NumLock") << "Ctrl+Alt+J"
                                       << "ctrl+alt+j" << true << false;
    // sequence is parsed by QKeySequence, while keys is the text given to pressKeys, spelled
    // differently (Ctrl+Print against ctrl+Print).
    QTest::newRow("Print") << "Ctrl+Print"
                           << "ctrl+Print" << false << false;
    QTest::newRow("function key alone") << "F9"
                                        << "F9" << false << false;
}

void TestGlobalShortcut::firesWhateverTheLocks()
{
    QFETCH(QString, sequence);
    QFETCH(QString, keys);
    QFETCH(bool, numLock);
    QFETCH(bool, capsLock);

    GlobalShortcut shortcut;
    QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
    // setShortcut returns true only when the grab is made, which the status Registered confirms.
    QVERIFY(shortcut.setShortcut(QKeySequence(sequence)));
    QCOMPARE(shortcut.status(), GlobalShortcut::Registered);

    LocksOn locks(numLock, capsLock);
    QVERIFY(pressKeys(keys));
    // One press gives exactly one activation, whichever locks are on.
    QTRY_COMPARE(activated.count(), 1);
}

void TestGlobalShortcut::otherModifiersDoNotFire()
{
    GlobalShortcut shortcut(QKeySequence(QStringLiteral("Shift+Ctrl+6")));
    QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
    QCOMPARE(shortcut.status(), GlobalShortcut::Registered);

    // The near misses go to another program, which proves they were pressed.
    KeyGrabber other;
    // These two grabs use other exact modifier masks, Ctrl alone and Shift+Ctrl with the Alt bit,
    // so they do not clash with the shortcut's Shift+Ctrl grab. Each gets one of the near misses.
    QVERIFY(other.grab(XK_6, KeyGrabber::Control));
    QVERIFY(other.grab(XK_6, kShiftCtrl | 8 /* Alt */));
    QVERIFY(pressKeys(QStringLiteral("ctrl+6")));
    QVERIFY(pressKeys(QStringLiteral("shift+ctrl+alt+6")));
    QTRY_COMPARE(other.presses(), 2);

    QVERIFY(pressKeys(QStringLiteral("shift+ctrl+6")));
    // A count of 1 rather than 3 after three presses shows that neither near miss reached the
    // shortcut.
    QTRY_COMPARE(activated.count(), 1);
}

void TestGlobalShortcut::disablingAndDeletingGiveTheKeyBack()
{
    auto shortcut = std::make_unique<GlobalShortcut>(QKeySequence(QStringLiteral("Shift+Ctrl+6")));
    QSignalSpy activated(shortcut.get(), &GlobalShortcut::activated);
    KeyGrabber other;
    // The grab fails because the shortcut has held Shift+Ctrl+6 since it was constructed.
    QVERIFY(!other.grab(XK_6, kShiftCtrl));

    shortcut->setDisabled(true);
    QVERIFY(!shortcut->isEnabled());
    QCOMPARE(shortcut->status(), GlobalShortcut::Inactive);
    // Disabling released the grab, so other can now take the same combination.
    QVERIFY(other.grab(XK_6, kShiftCtrl));
    QVERIFY(pressKeys(QStringLiteral("shift+ctrl+6")));
    QTRY_COMPARE(other.presses(), 1);
    // Let go so that re-enabling does not find the combination taken.
    other.ungrabAll();

    shortcut->setEnabled(true);
    QCOMPARE(shortcut->status(), GlobalShortcut::Registered);
    QVERIFY(pressKeys(QStringLiteral("shift+ctrl+6")));
    QTRY_COMPARE(activated.count(), 1);

    // Destroying the shortcut frees both the plain grab and its NumLock variant, as the two grabs
    // that follow show.
    shortcut.reset();
    QVERIFY(other.grab(XK_6, kShiftCtrl));
    QVERIFY(other.grab(XK_6, kShiftCtrl | kNumLock));
}

void TestGlobalShortcut::takenByAnotherProgram()
{
    KeyGrabber other;
    QVERIFY(other.grab(XK_6, kShiftCtrl));

    GlobalShortcut shortcut;
    QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
    // The grab is refused, so setShortcut returns false and the status becomes Taken, not
    // Registered.
    QVERIFY(!shortcut.setShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+6"))));
    QCOMPARE(shortcut.status(), GlobalShortcut::Taken);

    // The lock variants granted before the refusal are given back as well.
    KeyGrabber third;
    QVERIFY(third.grab(XK_6, kShiftCtrl | kNumLock));
    // With no lock on, the press goes to other, and the refused shortcut stays silent.
    QVERIFY(pressKeys(QStringLiteral("shift+ctrl+6")));
    QTRY_COMPARE(other.presses(), 1);
    QCOMPARE(activated.count(), 0);

    // Once the other program lets go, the same object can have it.
    other.ungrabAll();
    third.ungrabAll();
    // The same object, after the refusal, can register once the combination is free.
    QVERIFY(shortcut.setShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+6"))));
    QVERIFY(pressKeys(QStringLiteral("shift+ctrl+6")));
    QTRY_COMPARE(activated.count(), 1);
}

void TestGlobalShortcut::oneCombinationTwoShortcuts()
{
    auto first = std::make_unique<GlobalShortcut>(QKeySequence(QStringLiteral("Shift+Ctrl+6")));
    GlobalShortcut second(QKeySequence(QStringLiteral("Shift+Ctrl+6")));
    // Both shortcuts belong to this one process, so the second registration is not refused as
    // taken, and one press activates both.
    QCOMPARE(second.status(), GlobalShortcut::Registered);
    QSignalSpy firstActivated(first.get(), &GlobalShortcut::activated);
    QSignalSpy secondActivated(&second, &GlobalShortcut::activated);

    QVERIFY(pressKeys(QStringLiteral("shift+ctrl+6")));
    QTRY_COMPARE(firstActivated.count(), 1);
    QTRY_COMPARE(secondActivated.count(), 1);

    // Deleting one must not ungrab the key under the other.
    first.reset();
    KeyGrabber other;
    // The grab still fails after first is gone, so second's grab was kept.
    QVERIFY(!other.grab(XK_6, kShiftCtrl));
    QVERIFY(pressKeys(QStringLiteral("shift+ctrl+6")));
    QTRY_COMPARE(secondActivated.count(), 2);
}

void TestGlobalShortcut::nothingToGrab()
{
    GlobalShortcut shortcut;
    // An empty sequence grabs nothing: it returns false with status Inactive.
    QVERIFY(!shortcut.setShortcut(QKeySequence()));
    QCOMPARE(shortcut.status(), GlobalShortcut::Inactive);
    // Ctrl with Key_Launch0 gives the status UnknownKey, not Taken or Unsupported.
    QVERIFY(!shortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Launch0)));
    QCOMPARE(shortcut.status(), GlobalShortcut::UnknownKey);
    // Unparsable text gives an unknown key too, never a grab of the modifiers alone.
    QVERIFY(!shortcut.setShortcut(
        QKeySequence::fromString(QStringLiteral("Shift+Ctrl+⌥"), QKeySequence::PortableText)));
    // Only Registered is ruled out, because what the parser makes of the glyph decides which
    // failing status results.
    QVERIFY(shortcut.status() != GlobalShortcut::Registered);
}

void TestGlobalShortcut::registryReportsAndStops()
{
    // With the defaults, Fragment is Shift+Ctrl+6, Snapshot is 7 and QuickFragment is 8, as the
    // presses and grabs below expect.
    Setting::instance()->resetDefault();
    HookKeybord *hooks = HookKeybord::instance();
    hooks->updateHootKey();
    for (auto type : {HookKeybord::Fragment, HookKeybord::QuickFragment, HookKeybord::Snapshot})
        QCOMPARE(hooks->shortcut(type)->status(), GlobalShortcut::Registered);

    QSignalSpy fired(hooks, &HookKeybord::hotkeyActivated);
    QVERIFY(pressKeys(QStringLiteral("shift+ctrl+6")));
    QTRY_COMPARE(fired.size(), 1);
    // The signal's first argument is the HookType of the hotkey that fired.
    QCOMPARE(fired.at(0).at(0).value<HookKeybord::HookType>(), HookKeybord::Fragment);

    hooks->stopHook();
    // Every combination is free for others again, and their presses go there.
    KeyGrabber other;
    for (quint32 keysym : {XK_6, XK_7, XK_8})
        QVERIFY(other.grab(keysym, kShiftCtrl));
    for (const char *keys : {"shift+ctrl+6", "shift+ctrl+7", "shift+ctrl+8"})
        QVERIFY(pressKeys(QLatin1String(keys)));
    // All three presses go to other, while fired stays at the one from before stopHook.
    QTRY_COMPARE(other.presses(), 3);
    QCOMPARE(fired.size(), 1);
}

void TestGlobalShortcut::registryReportsTakenOnce()
{
    Setting::instance()->resetDefault();
    // Russian, so that takenText below gives the Russian message.
    Setting::instance()->setLanguage(QStringLiteral("ru"));
    KeyGrabber other;
    QVERIFY(other.grab(XK_7, kShiftCtrl));
    // Takes 7 and 8, the Snapshot and QuickFragment defaults, leaving only Fragment free.
    QVERIFY(other.grab(XK_8, kShiftCtrl));

    HookKeybord *hooks = HookKeybord::instance();
    QSignalSpy taken(hooks, &HookKeybord::hotkeysTaken);
    hooks->updateHootKey();
    QCOMPARE(hooks->shortcut(HookKeybord::Fragment)->status(), GlobalShortcut::Registered);
    QCOMPARE(hooks->shortcut(HookKeybord::QuickFragment)->status(), GlobalShortcut::Taken);
    QCOMPARE(hooks->shortcut(HookKeybord::Snapshot)->status(), GlobalShortcut::Taken);
    // One trace line for each refused hotkey.
    QCOMPARE(traced(QStringLiteral("hotkey already taken by another program")), 2);

    // Both in one report.
    QTRY_COMPARE(taken.size(), 1);
    const QString combinations = taken.first().at(0).toString();
    QVERIFY2(combinations.contains(QStringLiteral("Shift + Ctrl + 7")), qPrintable(combinations));
    QVERIFY2(combinations.contains(QStringLiteral("Shift + Ctrl + 8")), qPrintable(combinations));
    // Builds the text for the user around the reported combinations.
    const QString message = HookKeybord::takenText(combinations);
    QVERIFY2(message.startsWith(QStringLiteral("Сочетание клавиш")), qPrintable(message));
    QVERIFY(message.contains(combinations));

    // Registering again (Esc in the hotkey sheet does) says nothing new.
    hooks->updateHootKey();
    // Two rounds of event processing, so that a report queued by the second registration would
    // already have arrived.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(taken.size(), 1);
    QCOMPARE(traced(QStringLiteral("reporting taken hotkeys")), 1);

    other.ungrabAll();
    // Once other lets go, registering again gets Snapshot its combination.
    hooks->updateHootKey();
    QCOMPARE(hooks->shortcut(HookKeybord::Snapshot)->status(), GlobalShortcut::Registered);
    // Releases the singleton's grabs so that none remain after the test.
    hooks->stopHook();
}

QTEST_MAIN(TestGlobalShortcut)
#include "tst_globalshortcut.moc"
