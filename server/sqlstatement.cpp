/*
 * Wraps a back end's SqlCursor so that stores need not check every step. Each call goes through
 * check(), which on the first failure logs the back end's message once and clears m_ok. From then
 * on, binds do nothing and next() and exec() return false.
 */
#include "sqlstatement.h"

#include "database.h"
#include "sqlcursor.h"

#include <QDebug>

SqlStatement::SqlStatement(Database &database, const char *sql) : m_cursor(database.prepare(sql))
{
    check(!m_cursor->failed(), "prepare");
}

SqlStatement::~SqlStatement() = default;

bool SqlStatement::check(bool result, const char *what)
{
    // Only the back end's own message: bound values (which may be secrets) are never logged.
    if (!result && m_cursor->failed() && m_ok) {
        qWarning("zelto-server: SQL %s failed: %s", what, m_cursor->errorMessage().constData());
        m_ok = false;
    }
    return result;
}

SqlStatement &SqlStatement::bind(int index, const QString &value)
{
    if (m_ok)
        check(m_cursor->bindText(index, value.toUtf8()), "bind");
    return *this;
}

SqlStatement &SqlStatement::bind(int index, qint64 value)
{
    if (m_ok)
        check(m_cursor->bindInteger(index, value), "bind");
    return *this;
}

SqlStatement &SqlStatement::bindNull(int index)
{
    if (m_ok)
        check(m_cursor->bindNull(index), "bind");
    return *this;
}

bool SqlStatement::next()
{
    return m_ok && check(m_cursor->next(), "step");
}

bool SqlStatement::exec()
{
    return m_ok && check(m_cursor->exec(), "exec");
}

QString SqlStatement::text(int column) const
{
    // Readers do not look at m_ok; they read the row that the last successful next() reached.
    return m_cursor->text(column);
}

qint64 SqlStatement::integer(int column) const
{
    return m_cursor->integer(column);
}

bool SqlStatement::isNull(int column) const
{
    return m_cursor->isNull(column);
}

int SqlStatement::changes() const
{
    return m_cursor->changes();
}
