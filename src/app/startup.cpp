/*
 * Start-up helpers that act on process-wide state: the application font database, the settings
 * singleton's language, and the temporary folder's permissions.
 */
#include "app/startup.h"

#include "common/apppaths.h"
#include "common/tracecategories.h"
#include "settings/setting.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>

void installFont()
{
    const QString folder = QStringLiteral(":/font/font/");
    const QStringList entries = QDir(folder).entryList(QDir::Files, QDir::Unsorted);
    for (const QString &name : entries) {
        // A negative id means this font could not be loaded; the remaining files are still tried.
        if (QFontDatabase::addApplicationFont(folder + name) < 0)
            qCDebug(lcApp) << "void installFont()"
                           << "can`t add " << name;
    }
}

void checkLanguage()
{
    Setting *settings = Setting::instance();
    const QString language = settings->getValue(QStringLiteral("language")).toString();
    if (!language.isEmpty()) {
        settings->setLanguage(language);
    } else {
        // Any locale name containing "ru", such as "ru_RU", selects Russian; every other locale
        // gets English.
        const bool russian = QLocale::system().name().contains(QLatin1String("ru"));
        settings->setLanguage(russian ? QStringLiteral("ru") : QStringLiteral("en"));
    }
    settings->checkTranslate();
}

void protectTemporaryFolder()
{
    // Only a folder that already exists is touched.
    if (QFileInfo(appTmpPath).isDir() && !makeOwnerOnlyFolder(appTmpPath))
        qCWarning(lcApp) << "cannot make" << appTmpPath << "owner-only";
}
