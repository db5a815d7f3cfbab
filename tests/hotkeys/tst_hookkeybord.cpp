/*
 * Checks HookKeybord on the offscreen platform, in two parts. The first is its static helpers:
 * getKeyText names an X keysym and getHootKey builds the glyph text for a key event. The second is
 * its registry: updateHootKey turns the stored Setting texts into GlobalShortcut objects, which
 * shortcut() hands back. In the key-name and hotkey-text rows an empty string means the input is
 * refused. In the registration rows an empty sequence stays a shortcut, and "-" means none was
 * made. Every registry test resets Setting first. After stopHook, or for a disabled hotkey,
 * shortcut() returns null.
 */
#include "hotkeys/globalshortcut.h"
#include "hotkeys/hookkeybord.h"
#include "settings/setting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QtTest>

#include <X11/keysym.h>

// The hotkey texts and what the registry makes of them. These run on the offscreen platform,
// where nothing can be grabbed: the registry must still build its table, and stay quiet.
class TestHookKeybord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyNames_data();
    void keyNames();
    void hotkeyText_data();
    void hotkeyText();
    void registration_data();
    void registration();
    void stopHookEmptiesTheTable();
    void nothingHarmfulWithoutX11();
};

void TestHookKeybord::initTestCase()
{
    // Fails at once on any other platform, since nothingHarmfulWithoutX11 expects the status
    // Unsupported.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    Setting::instance()->resetHootKey();
}

void TestHookKeybord::keyNames_data()
{
    QTest::addColumn<int>("keysym");
    QTest::addColumn<QString>("name");

    // Letters are named in upper case, so both XK_k and XK_K give "K".
    QTest::newRow("a") << XK_a << "A";
    QTest::newRow("k") << XK_k << "K";
    QTest::newRow("z") << XK_z << "Z";
    QTest::newRow("upper case K (Shift held)") << XK_K << "K";
    QTest::newRow("0") << XK_0 << "0";
    QTest::newRow("6") << XK_6 << "6";
    QTest::newRow("9") << XK_9 << "9";
    QTest::newRow("F1") << XK_F1 << "F1";
    QTest::newRow("F12") << XK_F12 << "F12";
    // F13 is the highest function key that gets a name; from F14 on the name is empty.
    QTest::newRow("F13") << XK_F13 << "F13";

    QTest::newRow("F14") << XK_F14 << "";
    QTest::newRow("^ (Shift+6 on a US keyboard)") << XK_asciicircum << "";
    QTest::newRow("space") << XK_space << "";
    QTest::newRow("Return") << XK_Return << "";
    QTest::newRow("left arrow") << XK_Left << "";
    QTest::newRow("keypad 6") << XK_KP_6 << "";
    QTest::newRow("Print") << XK_Print << "";
    QTest::newRow("Shift") << XK_Shift_L << "";
    QTest::newRow("Cyrillic ka") << XK_Cyrillic_ka << "";
    // Keysym 0 gives an empty name, the same as any key that is not accepted.
    QTest::newRow("no symbol") << 0 << "";
}

void TestHookKeybord::keyNames()
{
    QFETCH(int, keysym);
    QFETCH(QString, name);
    QCOMPARE(HookKeybord::getKeyText(keysym), name);
}

void TestHookKeybord::hotkeyText_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("nativeVirtualKey"); // 0: an event Qt made itself
    QTest::addColumn<QString>("text");

    const int shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    // In the glyph text ⇧ stands for Shift, ⌘ for Ctrl and ⌥ for Alt, joined by " + ".
    QTest::newRow("Shift+Ctrl+6") << int(Qt::Key_6) << shiftCtrl << 0 << "⇧ + ⌘ + 6";
    // The output order is always Shift, Ctrl, Alt, whatever order Qt's flags would suggest.
    QTest::newRow("Ctrl+Alt+Shift+K: glyphs in fixed order")
        << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier) << 0
        << "⇧ + ⌘ + ⌥ + K";
    QTest::newRow("Alt+F4") << int(Qt::Key_F4) << int(Qt::AltModifier) << 0 << "⌥ + F4";
    QTest::newRow("Meta is ignored")
        << int(Qt::Key_K) << int(Qt::MetaModifier | Qt::ShiftModifier) << 0 << "⇧ + K";
    // Meta is dropped, which leaves a plain letter with no modifier, and that gives no text.
    QTest::newRow("Meta alone is no modifier")
        << int(Qt::Key_K) << int(Qt::MetaModifier) << 0 << "";
    // F13 is accepted with no modifier at all, while F12 and letters need one.
    QTest::newRow("F13 alone") << int(Qt::Key_F13) << 0 << 0 << "F13";
    QTest::newRow("Ctrl+F13") << int(Qt::Key_F13) << int(Qt::ControlModifier) << 0 << "⌘ + F13";
    QTest::newRow("F12 alone") << int(Qt::Key_F12) << 0 << 0 << "";
    QTest::newRow("letter alone") << int(Qt::Key_K) << 0 << 0 << "";
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << 0 << "";
    // The key is itself a modifier, so no combination is complete yet.
    QTest::newRow("Shift+Ctrl, no key yet") << int(Qt::Key_Control) << shiftCtrl << 0 << "";
    QTest::newRow("Ctrl+Space: no name")
        << int(Qt::Key_Space) << int(Qt::ControlModifier) << 0 << "";
    QTest::newRow("Ctrl+F14: no name") << int(Qt::Key_F14) << int(Qt::ControlModifier) << 0 << "";
    // The keypad flag makes even a named digit refused.
    QTest::newRow("Ctrl+keypad 6")
        << int(Qt::Key_6) << int(Qt::ControlModifier | Qt::KeypadModifier) << 0 << "";
    // Where the platform gives the X symbol, it names the key.
    QTest::newRow("native symbol K with Shift")
        << int(Qt::Key_K) << int(Qt::ShiftModifier) << int(XK_K) << "⇧ + K";
    QTest::newRow("native symbol F13") << int(Qt::Key_F13) << 0 << int(XK_F13) << "F13";
}

void TestHookKeybord::hotkeyText()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, nativeVirtualKey);
    QFETCH(QString, text);

    // The native scan code and native modifiers are 0; only the native virtual key changes between
    // rows.
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), 0,
                    quint32(nativeVirtualKey), 0);
    QCOMPARE(HookKeybord::getHootKey(&event), text);
}

void TestHookKeybord::registration_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("sequence"); // registered, in portable text; "-": no shortcut

    QTest::newRow("default fragment key") << "⇧ + ⌘ + 6" << true << "Shift+Ctrl+6";
    // The words "Print Screen" in the stored text map to Qt's Print key.
    QTest::newRow("Print Screen") << "⌘ + Print Screen" << true << "Ctrl+Print";
    QTest::newRow("Option is Alt") << "⇧ + ⌘ + ⌥ + K" << true << "Shift+Ctrl+Alt+K";
    // The order of the glyphs in the stored text does not matter: ⌥ first still gives Shift+Alt+K.
    QTest::newRow("Option first") << "⌥ + ⇧ + K" << true << "Shift+Alt+K";
    QTest::newRow("F13 alone") << "F13" << true << "F13";
    // Empty stored text, while enabled, still makes a shortcut, with an empty sequence.
    QTest::newRow("empty text, enabled") << "" << true << "";
    // A disabled hotkey gets no GlobalShortcut at all.
    QTest::newRow("disabled") << "⇧ + ⌘ + 9" << false << "-";
}

void TestHookKeybord::registration()
{
    QFETCH(QString, stored);
    QFETCH(bool, enabled);
    QFETCH(QString, sequence);

    Setting *settings = Setting::instance();
    // Puts back the default texts, so the other two hotkeys are 6 and 7 in every row.
    settings->resetHootKey();
    settings->setValue(QStringLiteral("fragmentScreen"), 1);
    settings->setValue(QStringLiteral("snapshotFull"), 1);
    // The quick hotkey carries the row; the other two stay as they are.
    settings->setValue(QStringLiteral("keyQuickFragmentScreen"), stored);
    settings->setValue(QStringLiteral("quickFragmentScreen"), enabled ? 1 : 0);

    HookKeybord *hooks = HookKeybord::instance();
    hooks->updateHootKey();

    GlobalShortcut *quick = hooks->shortcut(HookKeybord::QuickFragment);
    if (sequence == QLatin1String("-")) {
        QVERIFY(!quick);
    } else {
        QVERIFY(quick);
        QCOMPARE(quick->shortcut(), QKeySequence::fromString(sequence, QKeySequence::PortableText));
    }
    // The Fragment and Snapshot defaults are unaffected by the quick row.
    QCOMPARE(hooks->shortcut(HookKeybord::Fragment)->shortcut(),
             QKeySequence(QStringLiteral("Shift+Ctrl+6")));
    QCOMPARE(hooks->shortcut(HookKeybord::Snapshot)->shortcut(),
             QKeySequence(QStringLiteral("Shift+Ctrl+7")));
    // A disabled hotkey keeps its text.
    QCOMPARE(settings->getValue(QStringLiteral("keyQuickFragmentScreen")).toString(), stored);
}

void TestHookKeybord::stopHookEmptiesTheTable()
{
    Setting::instance()->resetDefault();
    HookKeybord *hooks = HookKeybord::instance();
    hooks->updateHootKey();
    // QPointer turns null when the object is deleted, which the check after stopHook relies on.
    QPointer<GlobalShortcut> fragment = hooks->shortcut(HookKeybord::Fragment);
    QVERIFY(fragment);

    hooks->stopHook();
    QVERIFY(!fragment); // deleted, not only forgotten
    for (auto type : {HookKeybord::Fragment, HookKeybord::QuickFragment, HookKeybord::Snapshot})
        QVERIFY(!hooks->shortcut(type));

    // Both may be called any number of times, in any order.
    hooks->stopHook();
    // After a stopHook on an empty table, two registrations in a row still fill all three entries.
    hooks->updateHootKey();
    hooks->updateHootKey();
    for (auto type : {HookKeybord::Fragment, HookKeybord::QuickFragment, HookKeybord::Snapshot})
        QVERIFY(hooks->shortcut(type));
}

void TestHookKeybord::nothingHarmfulWithoutX11()
{
    Setting::instance()->resetDefault();
    QSignalSpy taken(HookKeybord::instance(), &HookKeybord::hotkeysTaken);
    HookKeybord::instance()->updateHootKey();
    GlobalShortcut *fragment = HookKeybord::instance()->shortcut(HookKeybord::Fragment);
    QVERIFY(fragment);
    // Registration builds the entry even where grabbing is impossible, and marks it Unsupported.
    QCOMPARE(fragment->status(), GlobalShortcut::Unsupported);

    GlobalShortcut own;
    QVERIFY(!own.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+J"))));
    // setShortcut returns false here, as any failed grab does.
    QCOMPARE(own.status(), GlobalShortcut::Unsupported);
    own.setDisabled(true);
    // Disabling gives Inactive even without X11, and enabling again goes back to Unsupported.
    QCOMPARE(own.status(), GlobalShortcut::Inactive);
    own.setEnabled(true);
    QCOMPARE(own.status(), GlobalShortcut::Unsupported);
    QVERIFY(!own.setShortcut(QKeySequence()));
    // An empty sequence is Inactive, not Unsupported, because nothing was tried.
    QCOMPARE(own.status(), GlobalShortcut::Inactive);

    // Failing to grab is no news for the user here: nothing reported as taken.
    QCoreApplication::processEvents();
    // Processing events lets a queued hotkeysTaken signal arrive before the count is checked.
    QCOMPARE(taken.size(), 0);
}

QTEST_MAIN(TestHookKeybord)
#include "tst_hookkeybord.moc"
