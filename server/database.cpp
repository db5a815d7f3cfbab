#include "database.h"

#include <QFile>

#include <sqlite3.h>

namespace {
// Version 2 of the tables. user_version tells a later server what it opened.
const char schema[] = R"sql(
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
PRAGMA user_version = 2;
)sql";
} // namespace

Database::~Database()
{
    sqlite3_close(m_db);
}

bool Database::open(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        *error =
            QStringLiteral("cannot open %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(m_db)));
        return false;
    }
    // Accounts and tokens are private: only the server's user may read the file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sqlite3_busy_timeout(m_db, 5000);
    return createSchema(error);
}

bool Database::createSchema(QString *error)
{
    char *message = nullptr;
    const char *setup = "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;";
    if (sqlite3_exec(m_db, setup, nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_exec(m_db, schema, nullptr, nullptr, &message) != SQLITE_OK ||
        !addColumn("tokens", "last_used", "INTEGER", &message)) {
        *error = QStringLiteral("cannot prepare the database: ") + QString::fromUtf8(message);
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Database::addColumn(const char *table, const char *column, const char *type, char **message)
{
    // Tables made by an older server lack columns that CREATE TABLE IF NOT EXISTS cannot add.
    sqlite3_stmt *query = nullptr;
    const QByteArray check =
        QByteArray("SELECT COUNT(*) FROM pragma_table_info('") + table + "') WHERE name = ?1";
    if (sqlite3_prepare_v2(m_db, check.constData(), -1, &query, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(query, 1, column, -1, SQLITE_STATIC);
    const bool present = sqlite3_step(query) == SQLITE_ROW && sqlite3_column_int(query, 0) > 0;
    sqlite3_finalize(query);
    if (present)
        return true;
    const QByteArray alter =
        QByteArray("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + type;
    return sqlite3_exec(m_db, alter.constData(), nullptr, nullptr, message) == SQLITE_OK;
}
