#include "common/zeltoresources.h"
#include "hotkeys/globalshortcut.h"
#include "hotkeys/hookkeybord.h"
#include "hotkeys/keygrabber.h"
#include "hotkeys/settingselectkeywidget.h"
#include "hotkeys/x11keyboard.h"
#include "settings/setting.h"

#include <QLabel>
#include <QtTest>

#include <X11/keysym.h>

namespace {

const QStringList kStoredKeys = {QStringLiteral("⇧ + ⌘ + 6"), QStringLiteral("⇧ + ⌘ + 7"),
                                 QStringLiteral("⇧ + ⌘ + 8")};
const QString kBefore = QStringLiteral("⇧ + ⌘ + 7");

} // namespace

// The hotkey sheet on its own, as the settings window uses it: a target label, the taken
// combinations, presses on lbMsg.
class TestSettingSelectKeyWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void capture_data();
    void capture();
    void nativeKeys_data();
    void nativeKeys();
    void escapeRestores();
    void texts_data();
    void texts();

private:
    QLabel *message() const { return m_sheet->findChild<QLabel *>(QStringLiteral("lbMsg")); }
    void expectOpen();
    void expectAccepted(const QString &text);

    SettingSelectKeyWidget *m_sheet = nullptr;
    QLabel *m_target = nullptr;
};

void TestSettingSelectKeyWidget::initTestCase()
{
    QVERIFY2(X11Keyboard::isAvailable(), "needs the X display that ./test starts");
    initZeltoResources();
    Setting::instance()->resetDefault();
}

void TestSettingSelectKeyWidget::init()
{
    HookKeybord::instance()->updateHootKey();
    m_target = new QLabel(kBefore);
    m_sheet = new SettingSelectKeyWidget(HookKeybord::instance());
    m_sheet->setLabel(m_target);
    m_sheet->setTakenKeys(kStoredKeys);
    m_sheet->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_sheet));
    // Opening the sheet unhooks, so a stored combination reaches it instead of a capture.
    QVERIFY(!HookKeybord::instance()->shortcut(HookKeybord::Fragment));
}

void TestSettingSelectKeyWidget::cleanup()
{
    delete m_sheet;
    delete m_target;
    HookKeybord::instance()->stopHook();
}

void TestSettingSelectKeyWidget::expectOpen()
{
    QCOMPARE(m_target->text(), kBefore);
    QVERIFY(m_sheet->isVisible());
    QVERIFY(!HookKeybord::instance()->shortcut(HookKeybord::Fragment));
}

void TestSettingSelectKeyWidget::expectAccepted(const QString &text)
{
    QCOMPARE(m_target->text(), text);
    QVERIFY(!m_sheet->isVisible());
    // Registered again from the store, which still holds the old texts.
    GlobalShortcut *fragment = HookKeybord::instance()->shortcut(HookKeybord::Fragment);
    QVERIFY(fragment);
    QCOMPARE(fragment->shortcut(), QKeySequence(QStringLiteral("Shift+Ctrl+6")));
    QCOMPARE(fragment->status(), GlobalShortcut::Registered);
}

void TestSettingSelectKeyWidget::capture_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("text"); // empty: refused, the sheet stays open

    const int shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    const QStringList others = {QStringLiteral("⇧ + ⌘ + 7"), QStringLiteral("⇧ + ⌘ + 8")};
    QTest::newRow("Shift+Ctrl+6") << int(Qt::Key_6) << shiftCtrl << others << "⇧ + ⌘ + 6";
    QTest::newRow("Ctrl+Alt+Shift+K")
        << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)
        << kStoredKeys << "⇧ + ⌘ + ⌥ + K";
    QTest::newRow("F13 alone") << int(Qt::Key_F13) << 0 << kStoredKeys << "F13";
    QTest::newRow("F12 alone") << int(Qt::Key_F12) << 0 << kStoredKeys << "";
    QTest::newRow("letter alone") << int(Qt::Key_K) << 0 << kStoredKeys << "";
    QTest::newRow("lone modifier") << int(Qt::Key_Shift) << 0 << kStoredKeys << "";
    QTest::newRow("unnamed key") << int(Qt::Key_Space) << int(Qt::ControlModifier) << kStoredKeys
                                 << "";
    QTest::newRow("another hotkey's combination")
        << int(Qt::Key_6) << shiftCtrl << kStoredKeys << "";
    QTest::newRow("the combination being changed")
        << int(Qt::Key_7) << shiftCtrl << kStoredKeys << "";
}

void TestSettingSelectKeyWidget::capture()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, taken);
    QFETCH(QString, text);

    m_sheet->setTakenKeys(taken);
    // QTest presses the modifiers first, as fingers do: those presses must be refused.
    QTest::keyClick(message(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (text.isEmpty())
        expectOpen();
    else
        expectAccepted(text);
}

void TestSettingSelectKeyWidget::nativeKeys_data()
{
    // As the X platform delivers presses: the key code of the key, and the symbol it made with
    // the modifiers held.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<quint32>("keyOf");  // the symbol of the pressed key without modifiers
    QTest::addColumn<quint32>("symbol"); // what X reports for it
    QTest::addColumn<QString>("text");

    const int shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    QTest::newRow("Shift+Ctrl+1 arrives as !")
        << int(Qt::Key_Exclam) << shiftCtrl << quint32(XK_1) << quint32(XK_exclam) << "⇧ + ⌘ + 1";
    QTest::newRow("Shift+Alt+K arrives as K")
        << int(Qt::Key_K) << int(Qt::ShiftModifier | Qt::AltModifier) << quint32(XK_k)
        << quint32(XK_K) << "⇧ + ⌥ + K";
    QTest::newRow("Ctrl+keypad 6 is not the 6 key")
        << int(Qt::Key_6) << int(Qt::ControlModifier | Qt::KeypadModifier) << quint32(XK_KP_6)
        << quint32(XK_KP_6) << "";
    QTest::newRow("Shift+Ctrl+F12")
        << int(Qt::Key_F12) << shiftCtrl << quint32(XK_F12) << quint32(XK_F12) << "⇧ + ⌘ + F12";
}

void TestSettingSelectKeyWidget::nativeKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(quint32, keyOf);
    QFETCH(quint32, symbol);
    QFETCH(QString, text);

    const QVector<quint8> keycodes = X11Keyboard::keycodes(keyOf);
    QVERIFY(!keycodes.isEmpty());
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), keycodes.first(),
                    symbol, 0);
    // A press passed on is offered to the label and the sheet, which ignore it.
    QCoreApplication::sendEvent(message(), &press);
    QCOMPARE(press.isAccepted(), !text.isEmpty());
    if (text.isEmpty())
        expectOpen();
    else
        expectAccepted(text);
}

void TestSettingSelectKeyWidget::escapeRestores()
{
    // With the sheet open the stored combinations are free for others ...
    {
        KeyGrabber other;
        QVERIFY(other.grab(XK_6, KeyGrabber::Shift | KeyGrabber::Control));
    }
    QTest::keyClick(message(), Qt::Key_Escape);
    QCOMPARE(m_target->text(), kBefore);
    QVERIFY(!m_sheet->isVisible());
    // ... and after Esc they are Zelto's again.
    KeyGrabber other;
    QVERIFY(!other.grab(XK_6, KeyGrabber::Shift | KeyGrabber::Control));
    QVERIFY(!other.grab(XK_8, KeyGrabber::Shift | KeyGrabber::Control));
    QCOMPARE(HookKeybord::instance()->shortcut(HookKeybord::Snapshot)->status(),
             GlobalShortcut::Registered);
}

void TestSettingSelectKeyWidget::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");

    // The fourth letter of "Esс" is the Cyrillic es, in the catalogues too.
    QTest::newRow("en") << "en"
                        << QStringLiteral(
                               "Set new hotkey with ⇧ or ⌘, or press Es\u0441 to cancel.");
    QTest::newRow("back to ru, which keeps the source text")
        << "ru" << QStringLiteral("Set new hotkey with ⇧ or ⌘, or Es\u0441 for cancel.");
}

void TestSettingSelectKeyWidget::texts()
{
    QFETCH(QString, language);
    QFETCH(QString, text);

    Setting::instance()->setLanguage(language);
    QCOMPARE(message()->text(), text);
    QCOMPARE(m_sheet->windowTitle(), QStringLiteral("Form"));
    QCOMPARE(m_sheet->size(), QSize(300, 200));
    QCOMPARE(message()->font().pointSize(), 15);
    QVERIFY(message()->wordWrap());
    QCOMPARE(m_sheet->focusWidget(), message());
}

QTEST_MAIN(TestSettingSelectKeyWidget)
#include "tst_settingselectkeywidget.moc"
