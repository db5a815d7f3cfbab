/*
 * Reads one column expression of the Settings table straight from the SQLite file, after syncing
 * the store, so tests see what was written to disk.
 */
#include "support/storedsetting.h"

#include "common/apppaths.h"
#include "settings/setting.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
QVariant storedSettingQuery(const char *expression, const QString &name)
{
    Setting::instance()->sync();
    QVariant value;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(appDataPath + QStringLiteral("setting"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT %1 FROM Settings WHERE name = ?")
                              .arg(QLatin1String(expression)));
            query.addBindValue(name);
            if (query.exec() && query.next())
                value = query.value(0);
        }
    }
    // This runs after the block has destroyed db and query, so no handle to the "probe" connection
    // is left.
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return value;
}
} // namespace

QString storedSettingText(const QString &name)
{
    return storedSettingQuery("value", name).toString();
}

bool storedSettingIsEmptyText(const QString &name)
{
    // A missing row leaves an invalid value, whose toInt() is 0.
    return storedSettingQuery("value IS NOT NULL AND value = ''", name).toInt() == 1;
}
