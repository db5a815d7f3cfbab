#pragma once

#include <QList>
#include <QString>

// Zelto's three captures as the compositor's own key bindings, for Wayland sessions, where a
// client cannot grab keys: a sway include file (bound at once through swaymsg as well), GNOME
// custom shortcuts (gsettings) or a KDE global shortcut component (read at the next login).
// Each binding runs `PROGRAM -screen`, `-full-screen` or `-quick-screen`, which hands the
// capture to the running Zelto.
class CompositorBindings
{
public:
    enum Desktop { Unknown, Sway, Gnome, Kde };
    struct Capture
    {
        QString argument; // "-screen"
        QString keys;     // as Linux desktops write them: "Ctrl+Shift+6", "Super+K"
    };

    // `program` is the command line before the capture argument.
    CompositorBindings(Desktop desktop, const QString &program, const QList<Capture> &captures);

    // The session's desktop, from XDG_CURRENT_DESKTOP (and SWAYSOCK for sway).
    static Desktop currentDesktop();
    // The stored hotkeys of the three captures; the launcher beside the program.
    static QList<Capture> storedCaptures();
    static QString launcherPath();

    // Key names in each desktop's own words.
    static QString swayKeys(const QString &keys);
    static QString gnomeKeys(const QString &keys);
    static QString kdeKeys(const QString &keys);

    QString swayText() const;
    // The sway include file, and the user's sway config that includes it.
    static QString swayFile();
    static QString swayConfig();
    static QString kdeFile();

    bool isInstalled() const;
    bool install() const;
    bool remove() const;

private:
    bool installSway() const;
    bool removeSway() const;
    bool setGnome(bool installed) const;
    bool installKde() const;

    Desktop m_desktop;
    QString m_program;
    QList<Capture> m_captures;
};
