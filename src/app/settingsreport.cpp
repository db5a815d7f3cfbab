/*
 * Picks the single start-up warning about the settings store, checking in a fixed order. An open
 * error wins over a damaged file, which wins over a read-only file, so only the first problem
 * found is reported.
 */
#include "app/settingsreport.h"

#include "common/apppaths.h"
#include "common/tracecategories.h"
#include "settings/setting.h"

#include <QCoreApplication>

QString settingsProblemText(const Setting *settings)
{
    // The texts keep the controller's translation context, "Core".
    const QString error = settings->databaseError();
    if (!error.isEmpty())
        return QCoreApplication::translate("Core",
                                           "Your settings could not be opened, so changes made "
                                           "now will not be kept after Zelto quits.\n\n%1")
            .arg(error);
    // A non-empty copy path means the settings file was found damaged and set aside; this case
    // alone is also logged as a warning.
    if (!settings->damagedSettingsCopy().isEmpty()) {
        qCWarning(lcApp) << "settings were damaged; started with the defaults";
        return QCoreApplication::translate("Core",
                                           "Your settings file was damaged, so Zelto started with "
                                           "the default settings: log in again and check your "
                                           "hotkeys.\n\nThe damaged file is kept as %1")
            .arg(settings->damagedSettingsCopy());
    }
    if (settings->isSettingsReadOnly())
        return QCoreApplication::translate("Core",
                                           "Your settings file cannot be written, so changes made "
                                           "now will not be kept after Zelto quits.\n\n%1")
            .arg(appDataPath + QStringLiteral("setting"));
    // An empty string tells the caller there is nothing to show.
    return QString();
}
