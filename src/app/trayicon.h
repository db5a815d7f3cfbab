#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPoint>

class Core;
class QMenu;
class QSystemTrayIcon;

// The tray icon and its menu. The menu is rebuilt from scratch whenever the login, the
// language or the last link changes, so texts and shortcuts always follow the settings.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(Core *core);
    ~TrayIcon() override;

    // Shows the icon before the controller exists: the panel docks it while the rest of
    // start-up goes on. The first TrayIcon made takes it over.
    static void showEarly();

    void rebuildMenu();
    void popupMenu();
    void showMessage(const QString &title, const QString &message);
    // Top-left corner of the icon on the desktop; zero while it has no place.
    QPoint position() const;

    QMenu *menu() const { return m_menu; }
    QSystemTrayIcon *icon() const { return m_icon; }

    // "⇧ + ⌘ + 6" as stored by the hotkey settings becomes Shift+Ctrl+6.
    static QKeySequence shortcutFromHotkeyText(QString text);

private:
    Core *m_core;
    QSystemTrayIcon *m_icon;
    QMenu *m_menu;
};
