#include "support/storedsetting.h"

#include "common/apppaths.h"
#include "settings/setting.h"

#include <QSqlDatabase>
#include <QSqlQuery>

QString storedSettingText(const QString &name)
{
    Setting::instance()->sync();
    QString value;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(appDataPath + QStringLiteral("setting"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT value FROM Settings WHERE name = ?"));
            query.addBindValue(name);
            if (query.exec() && query.next())
                value = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return value;
}
