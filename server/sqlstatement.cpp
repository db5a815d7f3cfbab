#include "sqlstatement.h"

#include <QDebug>

#include <sqlite3.h>

SqlStatement::SqlStatement(sqlite3 *db, const char *sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
        fail("prepare");
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_statement);
}

void SqlStatement::fail(const char *what)
{
    // Only SQLite's own message: bound values (which may be secrets) are never logged.
    if (m_ok)
        qWarning("zelto-server: SQL %s failed: %s", what, sqlite3_errmsg(m_db));
    m_ok = false;
}

SqlStatement &SqlStatement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    if (m_ok && sqlite3_bind_text(m_statement, index, utf8.constData(), utf8.size(),
                                  SQLITE_TRANSIENT) != SQLITE_OK)
        fail("bind");
    return *this;
}

SqlStatement &SqlStatement::bind(int index, qint64 value)
{
    if (m_ok && sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
        fail("bind");
    return *this;
}

SqlStatement &SqlStatement::bindNull(int index)
{
    if (m_ok && sqlite3_bind_null(m_statement, index) != SQLITE_OK)
        fail("bind");
    return *this;
}

bool SqlStatement::next()
{
    if (!m_ok)
        return false;
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        fail("step");
    return false;
}

bool SqlStatement::exec()
{
    if (!m_ok)
        return false;
    const int result = sqlite3_step(m_statement);
    if (result != SQLITE_DONE && result != SQLITE_ROW) {
        fail("exec");
        return false;
    }
    return true;
}

QString SqlStatement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

qint64 SqlStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool SqlStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int SqlStatement::changes() const
{
    return sqlite3_changes(m_db);
}
