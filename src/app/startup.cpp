#include "app/startup.h"

#include "app/tracecategories.h"
#include "settings/setting.h"

#include <QDir>
#include <QFontDatabase>
#include <QLocale>

void initZeltoResources()
{
    Q_INIT_RESOURCE(generated);
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(qml);
}

void installFont()
{
    const QString folder = QStringLiteral(":/font/font/");
    const QStringList entries = QDir(folder).entryList(QDir::Files, QDir::Unsorted);
    for (const QString &name : entries) {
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
        const bool russian = QLocale::system().name().contains(QLatin1String("ru"));
        settings->setLanguage(russian ? QStringLiteral("ru") : QStringLiteral("en"));
    }
    settings->checkTranslate();
}
