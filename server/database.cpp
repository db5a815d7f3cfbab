/*
 * Builds the database object for the chosen back end and migrates its schema before handing it to
 * the caller.
 */
#include "database.h"

#include "postgresdatabase.h"
#include "schemamigrations.h"
#include "sqlitedatabase.h"

std::unique_ptr<Database> Database::open(Kind kind, const QString &target, QString *error)
{
    std::unique_ptr<Database> database;
    if (kind == Kind::Sqlite) {
        auto sqlite = std::make_unique<SqliteDatabase>();
        if (!sqlite->open(target, error))
            return nullptr;
        database = std::move(sqlite);
    } else {
        auto postgres = std::make_unique<PostgresDatabase>();
        if (!postgres->open(target, error))
            return nullptr;
        database = std::move(postgres);
    }
    // A migration failure drops the opened database, so a caller never receives one on an older
    // schema.
    if (!SchemaMigrations::apply(*database, error))
        return nullptr;
    return database;
}
