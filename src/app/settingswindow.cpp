/*
 * Builds the settings window for the current account and the global keyboard hook, then wires it
 * to the controller in both directions. Connection probes and the server address go to Core, and
 * probe results come back to the window. The Dropbox section is filled once when the window is
 * built, and again each time the Dropbox login state changes.
 */
#include "app/settingswindow.h"

#include "app/core.h"
#include "app/helptext.h"
#include "upload/dropbox/dropboxauth.h"
#include "windows/settings/accountpage.h"
#include "windows/settingwidget.h"

SettingWidget *createSettingWindow(Core *core, FileChooser *chooser)
{
    auto *window = new SettingWidget(core->account(), HookKeybord::instance());
    window->setFileChooser(chooser);
    window->setSupportText(HelpText::htmlForStoredKeys());
    QObject::connect(window, &SettingWidget::checkFtpConnection, core, &Core::checkFtpConnecrion);
    QObject::connect(window, &SettingWidget::checkSftpConnection, core, &Core::checkSFTPConnecrion);
    QObject::connect(core, &Core::checkConnectionFinished, window,
                     &SettingWidget::checkConnectionFinished);
    QObject::connect(window, &SettingWidget::serverChanged, core,
                     [core](const QString &url) { core->setServerUrl(QUrl(url)); });

    // The Dropbox group follows the Dropbox account.
    DropboxAuth *dropbox = core->dropboxAuth();
    const auto showDropbox = [window, dropbox] {
        // A fresh token comes before the account's name and space: the account shows once
        // those are known too.
        window->accountPage()->setDropboxAccount(dropbox->isAuth() && !dropbox->isConnecting(),
                                                 dropbox->name(), dropbox->email(),
                                                 dropbox->usage(), dropbox->total());
        window->checkDropboxAuth();
    };
    QObject::connect(window, &SettingWidget::dropboxConnectRequested, dropbox,
                     &DropboxAuth::authorization);
    QObject::connect(window, &SettingWidget::dropboxLogoutRequested, dropbox, &DropboxAuth::logout);
    QObject::connect(dropbox, &DropboxAuth::isAuthChanged, window, showDropbox);
    // This direct call fills the section before any isAuthChanged arrives.
    showDropbox();
    return window;
}
