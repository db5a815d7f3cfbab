/*
 * Wraps one SQLite prepared statement behind SqlCursor. The constructor borrows the statement from
 * the connection's cache or prepares it directly, and the destructor gives it back or finalizes
 * it. Once m_failed is set, by check() or by a bad step, every later bind, next() and exec()
 * returns false without touching the statement, so a caller can run a whole sequence and test
 * failed() once.
 */
#include "sqlitecursor.h"

#include "sqlitestatementcache.h"

#include <sqlite3.h>

SqliteCursor::SqliteCursor(sqlite3 *db, const char *sql, SqliteStatementCache *cache)
    : m_db(db), m_cache(cache)
{
    if (m_cache) {
        int result = SQLITE_OK;
        m_statement = m_cache->take(sql, &result);
        // When the SQL does not compile, take() returns null with a non-OK result, and check()
        // marks the cursor failed, so no bind or step reaches the null statement.
        check(result);
    } else {
        check(sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr));
    }
}

SqliteCursor::~SqliteCursor()
{
    // A statement that failed is not trusted again.
    if (m_cache && m_statement && !m_failed)
        m_cache->give(m_statement);
    else
        sqlite3_finalize(m_statement);
}

bool SqliteCursor::check(int result)
{
    if (result != SQLITE_OK)
        m_failed = true;
    return !m_failed;
}

QByteArray SqliteCursor::errorMessage() const
{
    return QByteArray(sqlite3_errmsg(m_db));
}

bool SqliteCursor::bindText(int index, const QByteArray &utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 may be a temporary that is gone
    // once the call returns.
    return !m_failed && check(sqlite3_bind_text(m_statement, index, utf8.constData(), utf8.size(),
                                                SQLITE_TRANSIENT));
}

bool SqliteCursor::bindInteger(int index, qint64 value)
{
    return !m_failed && check(sqlite3_bind_int64(m_statement, index, value));
}

bool SqliteCursor::bindNull(int index)
{
    return !m_failed && check(sqlite3_bind_null(m_statement, index));
}

bool SqliteCursor::next()
{
    if (m_failed)
        return false;
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    // SQLITE_DONE is the normal end of rows and leaves the cursor usable; any other code marks it
    // failed.
    if (result != SQLITE_DONE)
        m_failed = true;
    return false;
}

bool SqliteCursor::exec()
{
    if (m_failed)
        return false;
    const int result = sqlite3_step(m_statement);
    // A returned row also counts as success, so a statement that yields rows can be run for its
    // effect, but only its first step is taken.
    if (result != SQLITE_DONE && result != SQLITE_ROW)
        m_failed = true;
    return !m_failed;
}

QString SqliteCursor::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // The byte count is read after sqlite3_column_text, so it measures the UTF-8 form; a NULL
    // column gives no data and zero bytes, which is an empty string.
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

qint64 SqliteCursor::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool SqliteCursor::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int SqliteCursor::changes() const
{
    // sqlite3_changes counts per connection, so this is the last INSERT, UPDATE or DELETE on m_db
    // by any cursor, not only this one.
    return sqlite3_changes(m_db);
}
