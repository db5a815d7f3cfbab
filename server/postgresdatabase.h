#pragma once

#include "database.h"

#include <QByteArray>

typedef struct pg_conn PGconn;

// The shared back end: a PostgreSQL server that several instances use at once, one
// connection per instance (through libpq), re-established when it drops.
class PostgresDatabase : public Database
{
public:
    PostgresDatabase() = default;
    ~PostgresDatabase() override;

    // `conninfo` is a libpq connection string or postgresql:// URL.
    bool open(const QString &conninfo, QString *error);

    Kind kind() const override { return Kind::Postgresql; }
    std::unique_ptr<SqlCursor> prepare(const char *sql) override;
    bool execScript(const char *sql, QString *error) override;
    const char *beginSql() const override { return "BEGIN"; }
    const char *lockAccountSql() const override
    {
        return "SELECT id FROM accounts WHERE id = ?1 FOR UPDATE";
    }
    const char *rowLockSuffix() const override { return " FOR UPDATE"; }

    // ?1, ?2, … (the stores' placeholders) as $1, $2, …; text in quotes stays as it is.
    static QByteArray translatePlaceholders(const char *sql);

private:
    // A dropped connection (a restarted server) is opened again before the next statement.
    void reconnectIfBroken();

    PGconn *m_connection = nullptr;
};
