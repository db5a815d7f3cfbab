/*
 * Records capture hotkeys from key events and registers them as global shortcuts that emit
 * hotkeyActivated with the capture type. getHootKey stores a combination as glyph text such as "⇧
 * + ⌘ + 6", and registrationText and sequence turn that text into a QKeySequence. updateHootKey
 * reads the three stored combinations and their enable flags from Setting, drops the old shortcuts
 * and registers one GlobalShortcut per enabled type. A combination that another program holds is
 * gathered by reportTaken and reported once through hotkeysTaken on the next event-loop turn.
 */
#include "hotkeys/hookkeybord.h"

#include "common/tracecategories.h"
#include "hotkeys/globalshortcut.h"
#include "hotkeys/x11keyboard.h"
#include "settings/setting.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>

#include <X11/keysym.h>

namespace {

// registrationText maps these glyphs to Shift, Ctrl and Alt, so ⌘ here stands for Control.
const QString kSeparator = QStringLiteral(" + ");
const QString kShiftGlyph = QStringLiteral("⇧");
const QString kCommandGlyph = QStringLiteral("⌘");
const QString kOptionGlyph = QStringLiteral("⌥");

// The X symbol of the pressed key as it is without modifiers, so that Shift+6 names "6" even
// though X reports "^" for it.
quint32 unmodifiedKeysym(const QKeyEvent *event)
{
    if (event->nativeScanCode() != 0) {
        // The native scan code is the X keycode. A keycode with no base keysym falls through to
        // the checks below.
        if (const quint32 base = X11Keyboard::baseKeysym(quint8(event->nativeScanCode())))
            return base;
    }
    if (event->nativeVirtualKey() != 0)
        return event->nativeVirtualKey();
    // Events made by Qt itself carry no native codes: go by the Qt key.
    if (event->modifiers() & Qt::KeypadModifier)
        return 0;
    return X11Keyboard::keysymForQtKey(event->key());
}

} // namespace

HookKeybord *HookKeybord::m_instance = nullptr;

HookKeybord *HookKeybord::instance()
{
    if (!m_instance)
        m_instance = new HookKeybord();
    return m_instance;
}

HookKeybord::HookKeybord() = default;

QString HookKeybord::getKeyText(int code)
{
    const quint32 keysym = quint32(code);
    // Only letters, digits and F1–F13 get a name, and anything else gives an empty string.
    // Lowercase letter keysyms are shifted to uppercase (XK_k gives "K"). Uppercase and digit
    // keysyms equal their Latin-1 codes and are used as characters directly.
    if (keysym >= XK_a && keysym <= XK_z)
        return QString(QChar(char16_t(keysym - XK_a + 'A')));
    if ((keysym >= XK_A && keysym <= XK_Z) || (keysym >= XK_0 && keysym <= XK_9))
        return QString(QChar(char16_t(keysym)));
    // The F keysyms are consecutive, so XK_F5 gives "F5".
    if (keysym >= XK_F1 && keysym <= XK_F13)
        return QStringLiteral("F%1").arg(keysym - XK_F1 + 1);
    return QString();
}

QString HookKeybord::getHootKey(QKeyEvent *event)
{
    QStringList parts;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Modifiers always come in the order Shift, Ctrl, Alt. Other modifiers such as Super are not
    // recorded.
    if (modifiers & Qt::ShiftModifier)
        parts << kShiftGlyph;
    if (modifiers & Qt::ControlModifier)
        parts << kCommandGlyph;
    if (modifiers & Qt::AltModifier)
        parts << kOptionGlyph;

    const quint32 keysym = unmodifiedKeysym(event);
    const QString name = getKeyText(int(keysym));
    qCDebug(lcHotkeys) << "get key" << event->key() << name << Qt::hex << keysym;

    // A key with no name is rejected, and so is a key pressed without modifiers, except F13 alone.
    if (name.isEmpty() || (parts.isEmpty() && name != QLatin1String("F13")))
        return QString();
    parts << name;
    return parts.join(kSeparator);
}

// "⇧ + ⌘ + 6" becomes "Shift + Ctrl + 6". Text already converted passes through unchanged.
QString HookKeybord::registrationText(QString text)
{
    text.replace(kShiftGlyph, QStringLiteral("Shift"));
    text.replace(kCommandGlyph, QStringLiteral("Ctrl"));
    // Without this a combination with Alt was stored but never fired.
    text.replace(kOptionGlyph, QStringLiteral("Alt"));
    text.replace(QStringLiteral("Print Screen"), QStringLiteral("Print"));
    return text;
}

QKeySequence HookKeybord::sequence(const QString &text)
{
    QString portable = registrationText(text);
    // Spaces are removed so PortableText can parse "Shift+Ctrl+6". Key names containing spaces,
    // such as "Print Screen", are already renamed by registrationText.
    portable.remove(QLatin1Char(' '));
    return QKeySequence::fromString(portable, QKeySequence::PortableText);
}

QString HookKeybord::displayText(const QString &text)
{
    QString shown = sequence(text).toString(QKeySequence::NativeText);
    // Qt names the logo key "Meta"; Linux desktops call it Super.
    shown.replace(QStringLiteral("Meta"), QStringLiteral("Super"));
    return shown;
}

void HookKeybord::updateHootKey()
{
    qCDebug(lcHotkeys) << "void HookKeybord::updateHootKey()";
    // All shortcuts are dropped first, so at most one shortcut per type is live after
    // re-registration.
    dropShortcuts();

    Setting *settings = Setting::instance();
    m_keyFragment =
        registrationText(settings->getValue(QStringLiteral("keyFragmentScreen")).toString());
    m_keyQuickFragment =
        registrationText(settings->getValue(QStringLiteral("keyQuickFragmentScreen")).toString());
    m_keySnapshot =
        registrationText(settings->getValue(QStringLiteral("keySnapshotScreen")).toString());

    // A type is registered only when its flag is set. Its key text is kept in the member fields
    // even when it is not registered.
    if (settings->getValue(QStringLiteral("fragmentScreen")).toBool())
        registerKey(m_keyFragment, Fragment);
    if (settings->getValue(QStringLiteral("quickFragmentScreen")).toBool())
        registerKey(m_keyQuickFragment, QuickFragment);
    if (settings->getValue(QStringLiteral("snapshotFull")).toBool())
        registerKey(m_keySnapshot, Snapshot);
}

void HookKeybord::startHook()
{
    qCDebug(lcHotkeys) << "void HookKeybord::startHook()";
    updateHootKey();
}

void HookKeybord::stopHook()
{
    qCDebug(lcHotkeys) << "void HookKeybord::stopHook()";
    dropShortcuts();
}

void HookKeybord::dropShortcuts()
{
    // Disabling releases the grabs before deletion. The shortcuts have no parent, so this map owns
    // them and must delete them.
    for (GlobalShortcut *shortcut : qAsConst(m_shortcuts))
        shortcut->setDisabled(true);
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
}

void HookKeybord::registerKey(QString text, HookKeybord::HookType type)
{
    qCDebug(lcHotkeys) << "void HookKeybord::registerKey(QString, HookKeybord::HookType)" << text
                       << type;
    text = registrationText(text);
    const QKeySequence sequence = QKeySequence::fromString(QString(text).remove(QLatin1Char(' ')),
                                                           QKeySequence::PortableText);

    // The shortcut has no parent, so m_shortcuts owns it.
    auto *shortcut = new GlobalShortcut();
    connect(shortcut, &GlobalShortcut::activated, this,
            [this, type] { emit hotkeyActivated(type); });

    if (shortcut->setShortcut(sequence))
        qCDebug(lcHotkeys) << "hotkey registered:" << text;
    else if (shortcut->status() == GlobalShortcut::Taken)
        reportTaken(text);
    else
        qCDebug(lcHotkeys) << "hotkey not registered:" << text << shortcut->status();

    // The old shortcut of this type is deleted only after the new one has grabbed. If both use one
    // combination, the grab table shares it, so deleting the old owner does not ungrab it. A
    // missing entry gives nullptr, and deleting that does nothing.
    delete m_shortcuts.value(type);
    m_shortcuts.insert(type, shortcut);
}

void HookKeybord::reportTaken(const QString &text)
{
    qCWarning(lcHotkeys) << "hotkey already taken by another program:" << text;
    // The warning is logged every time, but a combination already reported or waiting is not
    // queued again.
    if (m_reported.contains(text) || m_toReport.contains(text))
        return;
    // One message for every combination found taken by one re-registration.
    if (m_toReport.isEmpty())
        QTimer::singleShot(0, this, &HookKeybord::showTakenReport);
    m_toReport << text;
}

QString HookKeybord::takenText(const QString &combinations)
{
    return tr("Another program already uses the hotkey %1, so it does not start a capture. "
              "Choose another combination in the settings.")
        .arg(combinations);
}

void HookKeybord::showTakenReport()
{
    if (m_toReport.isEmpty())
        return;
    const QString combinations = m_toReport.join(QStringLiteral(", "));
    // Combinations move to m_reported before the signal is emitted, so a slot that re-registers
    // cannot queue them again.
    m_reported += m_toReport;
    m_toReport.clear();
    qCDebug(lcHotkeys) << "reporting taken hotkeys:" << combinations;
    emit hotkeysTaken(combinations);
}
