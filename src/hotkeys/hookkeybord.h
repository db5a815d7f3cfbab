#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QStringList>

class GlobalShortcut;
class QKeyEvent;

// The three global hotkeys that start a capture. The settings store keeps each one as a display
// text such as "⇧ + ⌘ + 6" ("⌘" is Ctrl here) with a flag that enables it; the registry turns
// the enabled texts into grabbed shortcuts and says which one fired.
class HookKeybord : public QObject
{
    Q_OBJECT

public:
    enum HookType {
        Fragment = 0,      // "keyFragmentScreen": a fragment capture
        QuickFragment = 1, // "keyQuickFragmentScreen": a quick capture
        Snapshot = 2,      // "keySnapshotScreen": a full-screen capture
    };
    Q_ENUM(HookType)

    static HookKeybord *instance();

    // The key name for an X key symbol: letters, digits and F1 to F13; empty for any other key.
    static QString getKeyText(int code);
    // The display text for a key press ("⇧ + ⌘ + 6"), or empty when the press is no usable
    // combination: a key without a name, or no modifier on any key but F13.
    static QString getHootKey(QKeyEvent *event);
    // A stored text in Qt's portable words: "⇧ + ⌘ + 6" gives "Shift + Ctrl + 6".
    static QString registrationText(QString text);
    // A stored text as a key sequence ("⇧ + ⌘ + 6" gives Shift+Ctrl+6).
    static QKeySequence sequence(const QString &text);
    // A stored text the way Linux desktops write keys: "Ctrl+Shift+6", "Super+K"; empty for
    // an empty text.
    static QString displayText(const QString &text);
    // What the user is told about combinations that hotkeysTaken() reported.
    static QString takenText(const QString &combinations);

    // The registered shortcut of a hotkey; null when it is disabled or unhooked.
    GlobalShortcut *shortcut(HookType type) const { return m_shortcuts.value(type); }

public slots:
    void updateHootKey();
    void startHook();
    void stopHook();
    void registerKey(QString text, HookKeybord::HookType type);

signals:
    void printModifiedChanged(bool printModified);
    void hotkeyActivated(HookKeybord::HookType type);
    // Combinations another program had grabbed first, reported once per combination per run
    // and several at a time ("⇧ + ⌘ + 6, ⇧ + ⌘ + 7").
    void hotkeysTaken(QString combinations);

private:
    HookKeybord();

    void dropShortcuts();
    void reportTaken(const QString &text);
    void showTakenReport();

    static HookKeybord *m_instance;

    QString m_keyFragment;
    QString m_keyQuickFragment;
    QString m_keySnapshot;
    QHash<HookType, GlobalShortcut *> m_shortcuts;
    // Each taken combination is reported to the user once per run, several in one message.
    QStringList m_reported;
    QStringList m_toReport;
};
