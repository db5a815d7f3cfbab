#include "sqlitedatabase.h"

#include "sqlitecursor.h"
#include "sqlitestatementcache.h"

#include <QFile>

#include <sqlite3.h>

SqliteDatabase::SqliteDatabase() = default;

SqliteDatabase::~SqliteDatabase()
{
    m_statements.reset();
    sqlite3_close(m_db);
}

bool SqliteDatabase::open(const QString &path, QString *error)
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
    m_statements = std::make_unique<SqliteStatementCache>(m_db);
    // WAL cannot be switched on inside the migrations' transaction. A commit is on disk when
    // it returns (the log is flushed at every commit, not only at checkpoints): a 200 for an
    // upload stands for it.
    return execScript(
        "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", error);
}

std::unique_ptr<SqlCursor> SqliteDatabase::prepare(const char *sql)
{
    return std::make_unique<SqliteCursor>(m_db, sql, m_statements.get());
}

bool SqliteDatabase::execScript(const char *sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QStringLiteral("cannot prepare the database: ") + QString::fromUtf8(message);
    sqlite3_free(message);
    return false;
}

bool SqliteDatabase::addColumn(const char *table, const char *column, const char *type,
                               QString *error)
{
    SqliteCursor check(m_db, (QByteArray("SELECT COUNT(*) FROM pragma_table_info('") + table +
                              "') WHERE name = ?1")
                                 .constData());
    check.bindText(1, QByteArray(column));
    if (!check.next()) {
        *error = QStringLiteral("cannot read the columns of ") + QLatin1String(table);
        return false;
    }
    if (check.integer(0) > 0)
        return true;
    // Names and types are the program's own constants, never outside text.
    const QByteArray alter =
        QByteArray("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + type;
    return execScript(alter.constData(), error);
}
