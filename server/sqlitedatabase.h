#pragma once

#include "database.h"

#include <memory>

class SqliteStatementCache;
struct sqlite3;

// The embedded back end: one SQLite file, one connection.
class SqliteDatabase : public Database
{
public:
    SqliteDatabase();
    ~SqliteDatabase() override;

    // Opens (creating when needed) the file; the schema is SchemaMigrations' job.
    bool open(const QString &path, QString *error);

    Kind kind() const override { return Kind::Sqlite; }
    std::unique_ptr<SqlCursor> prepare(const char *sql) override;
    bool execScript(const char *sql, QString *error) override;
    const char *beginSql() const override { return "BEGIN IMMEDIATE"; }
    // BEGIN IMMEDIATE already holds the only write lock there is.
    const char *lockAccountSql() const override { return "SELECT id FROM accounts WHERE id = ?1"; }
    const char *rowLockSuffix() const override { return ""; }

    // Tables made by an older server lack columns that CREATE TABLE IF NOT EXISTS cannot add.
    bool addColumn(const char *table, const char *column, const char *type, QString *error);

private:
    sqlite3 *m_db = nullptr;
    std::unique_ptr<SqliteStatementCache> m_statements;
};
