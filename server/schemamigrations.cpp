/*
 * Brings the tables of a SQLite or PostgreSQL database to the newest schema version. The
 * migrations table lists each version with one script per backend; apply() reads the recorded
 * version, runs every later script in table order, records the newest version and commits, all
 * inside one transaction under the database's lock. On PostgreSQL a transaction-scoped advisory
 * lock makes instances starting together wait for each other, so the second one reads the version
 * the first committed and finds nothing to run. SQLite keeps the version in user_version,
 * PostgreSQL in a schema_version table created on demand.
 */
#include "schemamigrations.h"

#include "database.h"
#include "databasetransaction.h"
#include "sqlitedatabase.h"
#include "sqlstatement.h"

namespace {
// One schema step; entries must be in ascending version order, since newest() takes the last one
// and apply() runs them in order.
struct Migration
{
    int version;
    const char *sqlite;
    const char *postgresql;
};

// Version 2 is the first one that recorded itself; older SQLite files (version 0) hold a
// subset of its tables, which CREATE … IF NOT EXISTS completes.
const Migration migrations[] = {
    {2,
     R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    display_name TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    created INTEGER NOT NULL,
    max_post_size INTEGER,
    quota INTEGER
);
CREATE TABLE IF NOT EXISTS tokens (
    token_hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    created INTEGER NOT NULL,
    last_used INTEGER
);
CREATE TABLE IF NOT EXISTS codes (
    code_hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    redirect_port INTEGER NOT NULL,
    expires INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS history_codes (
    code_hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
    session_hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS items (
    id TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    folder INTEGER NOT NULL,
    mime_type TEXT NOT NULL,
    description TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS items_by_account ON items(account_id, created);
CREATE TABLE IF NOT EXISTS files (
    id TEXT PRIMARY KEY,
    item_id TEXT NOT NULL REFERENCES items(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    size INTEGER NOT NULL,
    created INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS files_by_item ON files(item_id, created);
CREATE TABLE IF NOT EXISTS tickets (
    id TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    email TEXT NOT NULL,
    body TEXT NOT NULL,
    log_size INTEGER,
    created INTEGER NOT NULL
);
)sql",
     // Sizes and times are 64-bit; e-mail addresses compare without case (citext), as
     // SQLite's NOCASE does; items and files keep a rowid column, the order of arrival
     // SQLite gives them implicitly.
     R"sql(
CREATE EXTENSION IF NOT EXISTS citext;
CREATE TABLE accounts (
    id BIGSERIAL PRIMARY KEY,
    email CITEXT NOT NULL UNIQUE,
    display_name TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    created BIGINT NOT NULL,
    max_post_size BIGINT,
    quota BIGINT
);
CREATE TABLE tokens (
    token_hash TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    created BIGINT NOT NULL,
    last_used BIGINT
);
CREATE TABLE codes (
    code_hash TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    redirect_port BIGINT NOT NULL,
    expires BIGINT NOT NULL
);
CREATE TABLE history_codes (
    code_hash TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires BIGINT NOT NULL
);
CREATE TABLE sessions (
    session_hash TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires BIGINT NOT NULL
);
CREATE TABLE items (
    rowid BIGSERIAL NOT NULL,
    id TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    folder BIGINT NOT NULL,
    mime_type TEXT NOT NULL,
    description TEXT NOT NULL,
    created BIGINT NOT NULL
);
CREATE INDEX items_by_account ON items(account_id, created);
CREATE TABLE files (
    rowid BIGSERIAL NOT NULL,
    id TEXT PRIMARY KEY,
    item_id TEXT NOT NULL REFERENCES items(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    size BIGINT NOT NULL,
    created BIGINT NOT NULL
);
CREATE INDEX files_by_item ON files(item_id, created);
CREATE TABLE tickets (
    id TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    email TEXT NOT NULL,
    body TEXT NOT NULL,
    log_size BIGINT,
    created BIGINT NOT NULL
);
)sql"},
    // Rate limits shared by the instances of a service: thousandths of a token, milliseconds.
    {3,
     "CREATE TABLE IF NOT EXISTS rate_buckets (bucket TEXT PRIMARY KEY, tokens INTEGER NOT NULL, "
     "updated INTEGER NOT NULL);",
     "CREATE TABLE rate_buckets (bucket TEXT PRIMARY KEY, tokens BIGINT NOT NULL, "
     "updated BIGINT NOT NULL);"},
    // The key a client (or the balancer, for each request it may resend to another instance)
    // gives an upload or an upload init: a repeated request finds what its first attempt
    // stored.
    {4,
     "ALTER TABLE files ADD COLUMN request_key TEXT; "
     "CREATE UNIQUE INDEX files_by_request ON files(item_id, request_key); "
     "ALTER TABLE items ADD COLUMN request_key TEXT; "
     "CREATE UNIQUE INDEX items_by_request ON items(account_id, request_key);",
     "ALTER TABLE files ADD COLUMN request_key TEXT; "
     "CREATE UNIQUE INDEX files_by_request ON files(item_id, request_key); "
     "ALTER TABLE items ADD COLUMN request_key TEXT; "
     "CREATE UNIQUE INDEX items_by_request ON items(account_id, request_key);"},
};

// Any kind other than Sqlite gets the PostgreSQL script.
const char *stepOf(const Migration &migration, Database::Kind kind)
{
    return kind == Database::Kind::Sqlite ? migration.sqlite : migration.postgresql;
}

// Runs inside the caller's transaction, so the recorded version commits together with the steps.
bool record(Database &database, int version)
{
    if (database.kind() == Database::Kind::Sqlite) {
        // A PRAGMA takes no parameters; the number is the program's own constant.
        QString ignored;
        return database.execScript(
            (QByteArray("PRAGMA user_version = ") + QByteArray::number(version)).constData(),
            &ignored);
    }
    // The table is emptied before the insert so it holds a single row; the && runs the insert only
    // when the delete succeeded.
    SqlStatement clear(database, "DELETE FROM schema_version");
    SqlStatement insert(database, "INSERT INTO schema_version (version) VALUES (?1)");
    insert.bind(1, qint64(version));
    return clear.exec() && insert.exec();
}
} // namespace

int SchemaMigrations::newest()
{
    // Relies on the ascending order; with the table as shown this is 4.
    return migrations[std::size(migrations) - 1].version;
}

int SchemaMigrations::current(Database &database)
{
    // A new SQLite file reports 0, and an empty schema_version table also gives 0 through
    // COALESCE, so both run every step.
    const char *sql = database.kind() == Database::Kind::Sqlite
                          ? "PRAGMA user_version"
                          : "SELECT COALESCE(MAX(version), 0) FROM schema_version";
    SqlStatement query(database, sql);
    // A query that yields no row means the version cannot be read.
    return query.next() ? int(query.integer(0)) : -1;
}

bool SchemaMigrations::apply(Database &database, QString *error)
{
    // The database lock is taken before the transaction opens and is held until this function
    // returns.
    auto lock = database.lock();
    DatabaseTransaction transaction(database);
    if (!transaction.isOpen()) {
        *error = QStringLiteral("cannot start the schema transaction");
        return false;
    }
    if (database.kind() == Database::Kind::Postgresql) {
        // The lock is held until the transaction ends, so a second instance blocks here until the
        // first has committed.
        SqlStatement turn(database, "SELECT pg_advisory_xact_lock(7368201)");
        if (!turn.next() ||
            !database.execScript(
                "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", error))
            return false;
    }
    // From 2, steps 3 and 4 run and 4 is recorded; from 4, nothing runs.
    const int from = current(database);
    if (from < 0) {
        *error = QStringLiteral("cannot read the schema version");
        return false;
    }
    // A server older than the database stops rather than run against tables it does not know.
    if (from > newest()) {
        *error = QStringLiteral("the database has schema version %1, newer than this server's %2")
                     .arg(from)
                     .arg(newest());
        return false;
    }
    for (const Migration &migration : migrations) {
        if (migration.version <= from)
            continue;
        if (!database.execScript(stepOf(migration, database.kind()), error))
            return false;
    }
    // The version is written only when a step ran.
    if (from < newest() && !record(database, newest())) {
        *error = QStringLiteral("cannot record the schema version");
        return false;
    }
    // Files of servers older than any version may lack this column.
    if (database.kind() == Database::Kind::Sqlite &&
        !static_cast<SqliteDatabase &>(database).addColumn("tokens", "last_used", "INTEGER", error))
        return false;
    // The steps and the version become visible to other connections together, at this commit.
    if (!transaction.commit()) {
        *error = QStringLiteral("cannot commit the schema");
        return false;
    }
    return true;
}
