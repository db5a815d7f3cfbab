/*
 * Owns the tray icon and its context menu on behalf of the controller. An icon shown by
 * showEarly() is kept in a function-local static and taken over by the first TrayIcon, so no
 * second icon is created. rebuildMenu() recreates every action and chooses between a logged-in
 * layout and a single login entry. Menu and icon have no Qt parent, so the destructor deletes
 * them.
 */
#include "app/trayicon.h"

#include "app/core.h"
#include "common/tracecategories.h"
#include "hotkeys/hookkeybord.h"
#include "platform/platform.h"
#include "settings/setting.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

#include <utility>

namespace {
QString coreText(const char *source)
{
    return QCoreApplication::translate("Core", source);
}

// The icon shown by showEarly() until a TrayIcon takes it.
QSystemTrayIcon *&earlyIcon()
{
    // A function-local static exists before any TrayIcon and is initialised on first use.
    static QSystemTrayIcon *icon = nullptr;
    return icon;
}

QSystemTrayIcon *takeEarlyIcon()
{
    // This leaves null behind, so any later TrayIcon creates its own icon.
    return std::exchange(earlyIcon(), nullptr);
}

} // namespace

void TrayIcon::showEarly()
{
    // Repeated calls keep the one icon already shown.
    if (earlyIcon())
        return;
    earlyIcon() = new QSystemTrayIcon;
    setTrayIconAsTemplate(earlyIcon());
    earlyIcon()->show();
}

TrayIcon::TrayIcon(Core *core)
    : QObject(core), m_core(core), m_icon(takeEarlyIcon()), m_menu(new QMenu)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qCDebug(lcApp) << "no system tray on this desktop: Zelto keeps running for the hotkeys "
                          "and the command line";
    if (!m_icon) {
        m_icon = new QSystemTrayIcon;
        setTrayIconAsTemplate(m_icon);
        m_icon->hide();
        m_icon->show();
    }
    // The desktop opens the context menu itself; a plain click has nothing else to do.
    connect(m_icon, &QSystemTrayIcon::activated, m_core, &Core::activatedTrayIcon);
}

TrayIcon::~TrayIcon()
{
    delete m_icon;
    delete m_menu;
}

QKeySequence TrayIcon::shortcutFromHotkeyText(QString text)
{
    return HookKeybord::sequence(text);
}

void TrayIcon::rebuildMenu()
{
    // Actions left out of the current layout are children too: delete every one.
    m_menu->clear();
    qDeleteAll(m_menu->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly));

    Setting *settings = Setting::instance();
    // Each action is parented to m_menu, so the next rebuild's cleanup finds it. Its text is
    // translated in the "Core" context when it is created, so a rebuild after a language change
    // shows the new language.
    auto add = [this](const char *objectName, const char *text, auto slot) {
        auto *action = new QAction(coreText(text), m_menu);
        action->setObjectName(QLatin1String(objectName));
        connect(action, &QAction::triggered, m_core, slot);
        return action;
    };
    QAction *auth =
        add("actionAuth", QT_TRANSLATE_NOOP("Core", "Autorization"), &Core::checkAutorization);
    QAction *fragment =
        add("actionScreen", QT_TRANSLATE_NOOP("Core", "Capture fragment"), &Core::fragmentScreen);
    QAction *full =
        add("actionVideo", QT_TRANSLATE_NOOP("Core", "Capture fullscreen"), &Core::fullScreen);
    QAction *setting =
        add("actionSetting", QT_TRANSLATE_NOOP("Core", "Settings"), &Core::showSetting);
    QAction *openImage =
        add("actionOpenImage", QT_TRANSLATE_NOOP("Core", "Open image…"), &Core::openImage);
    QAction *history = add("trayHistory", QT_TRANSLATE_NOOP("Core", "History"), &Core::openHistory);
    QAction *help = add("actionHelp", QT_TRANSLATE_NOOP("Core", "Help"), &Core::openHelp);
    QAction *quit = add("actionQuit", QT_TRANSLATE_NOOP("Core", "Quit"), &Core::exitApp);
    QAction *openLink =
        add("openLastLink", QT_TRANSLATE_NOOP("Core", "Open last link"), &Core::openLastLink);
    QAction *copyLink =
        add("copyLastLink", QT_TRANSLATE_NOOP("Core", "Copy last link"), &Core::copyLastLink);

    // Shortcuts are read from the settings on every rebuild, so changed hotkeys appear the next
    // time the menu is built.
    fragment->setShortcut(
        shortcutFromHotkeyText(settings->getValue(QStringLiteral("keyFragmentScreen")).toString()));
    full->setShortcut(
        shortcutFromHotkeyText(settings->getValue(QStringLiteral("keySnapshotScreen")).toString()));
    // Only shown in the menu: the global hotkeys are grabbed elsewhere.
    for (QAction *action : {fragment, full})
        action->setShortcutContext(Qt::WidgetShortcut);

    // Both link actions are created either way but added only when logged in; they stay disabled
    // while Core has no last link.
    const bool hasLink = !m_core->lastLink().isEmpty();
    openLink->setEnabled(hasLink);
    copyLink->setEnabled(hasLink);

    // When logged out, the menu holds only the login entry, Help and Quit. The other actions are
    // still created and are deleted at the next rebuild.
    if (m_core->isAuth()) {
        m_menu->addActions({fragment, full, openImage});
        m_menu->addSeparator();
        m_menu->addActions({history, setting});
        m_menu->addSeparator();
        m_menu->addActions({openLink, copyLink});
    } else {
        m_menu->addAction(auth);
    }
    m_menu->addSeparator();
    m_menu->addAction(help);
    m_menu->addSeparator();
    m_menu->addAction(quit);

    m_icon->hide();
    m_icon->setContextMenu(m_menu);
    m_icon->show();
}

void TrayIcon::popupMenu()
{
    m_menu->popup(QPoint(m_icon->geometry().left(), -5));
}

void TrayIcon::showMessage(const QString &title, const QString &message)
{
    // The message is asked to stay for 10000 ms, ten seconds.
    m_icon->showMessage(title, message, QSystemTrayIcon::Information, 10000);
}

QPoint TrayIcon::position() const
{
    const QRect geometry = m_icon->geometry();
    // A null geometry means the desktop has not placed the icon yet, so the caller gets QPoint(0,
    // 0).
    if (geometry.isNull())
        return QPoint();
    // Unlike the macOS menu bar, X11 reports the icon in desktop coordinates already.
    return geometry.topLeft();
}
