#include "app/settingswindow.h"

#include "app/core.h"
#include "app/helptext.h"
#include "windows/settingwidget.h"

SettingWidget *createSettingWindow(Core *core, FileChooser *chooser)
{
    auto *window = new SettingWidget(core->account(), HookKeybord::instance());
    window->setFileChooser(chooser);
    Setting *settings = Setting::instance();
    window->setSupportText(
        HelpText::html(settings->getValue(QStringLiteral("keyFragmentScreen")).toString(),
                       settings->getValue(QStringLiteral("keySnapshotScreen")).toString(),
                       settings->getValue(QStringLiteral("keyQuickFragmentScreen")).toString()));
    QObject::connect(window, &SettingWidget::checkFtpConnection, core, &Core::checkFtpConnecrion);
    QObject::connect(window, &SettingWidget::checkSftpConnection, core, &Core::checkSFTPConnecrion);
    QObject::connect(core, &Core::checkConnectionFinished, window,
                     &SettingWidget::checkConnectionFinished);
    QObject::connect(window, &SettingWidget::serverChanged, core,
                     [core](const QString &url) { core->setServerUrl(QUrl(url)); });
    return window;
}
