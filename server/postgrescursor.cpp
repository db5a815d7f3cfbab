/*
 * Runs one PostgreSQL statement: the bind calls collect values by 1-based index, and the first
 * next() or any exec() sends text and values through run(), all in text format. The result stays
 * in m_result until the next exec() or destruction, and the column readers read row m_row of it.
 * Once a run fails, later binds, next() and exec() all report false.
 */
#include "postgrescursor.h"

#include <libpq-fe.h>

#include <vector>

PostgresCursor::PostgresCursor(PGconn *connection, const QByteArray &sql)
    : m_connection(connection), m_sql(sql)
{
}

PostgresCursor::~PostgresCursor()
{
    PQclear(m_result);
}

PostgresCursor::Parameter &PostgresCursor::parameter(int index)
{
    // Index 3 on an empty list makes three slots; slots 1 and 2 keep null = true and are sent as
    // SQL NULL unless bound.
    if (m_parameters.size() < index)
        m_parameters.resize(index);
    return m_parameters[index - 1];
}

bool PostgresCursor::bindText(int index, const QByteArray &utf8)
{
    Parameter &p = parameter(index);
    // A text value is never NULL, even when empty.
    p.value = utf8.isNull() ? QByteArray("") : utf8;
    p.null = false;
    return !m_failed;
}

bool PostgresCursor::bindInteger(int index, qint64 value)
{
    Parameter &p = parameter(index);
    // All values travel as text, so integers are sent in decimal.
    p.value = QByteArray::number(value);
    p.null = false;
    return !m_failed;
}

bool PostgresCursor::bindNull(int index)
{
    parameter(index).null = true;
    return !m_failed;
}

bool PostgresCursor::run()
{
    std::vector<const char *> values;
    values.reserve(size_t(m_parameters.size()));
    for (const Parameter &p : qAsConst(m_parameters))
        values.push_back(p.null ? nullptr : p.value.constData());
    // Types are left to the server, which infers them from the columns they meet.
    m_result = PQexecParams(m_connection, m_sql.constData(), int(values.size()), nullptr,
                            values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(m_result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        m_failed = true;
        m_message = QByteArray(PQresultErrorMessage(m_result)).trimmed();
        if (m_message.isEmpty())
            m_message = QByteArray(PQerrorMessage(m_connection)).trimmed();
    }
    return !m_failed;
}

bool PostgresCursor::next()
{
    if (m_failed)
        return false;
    // The statement runs lazily on the first next(), and m_row moves from -1 to 0.
    if (!m_result && !run())
        return false;
    ++m_row;
    return m_row < PQntuples(m_result);
}

bool PostgresCursor::exec()
{
    if (m_failed)
        return false;
    PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
    return run();
}

QString PostgresCursor::text(int column) const
{
    return QString::fromUtf8(PQgetvalue(m_result, m_row, column),
                             PQgetlength(m_result, m_row, column));
}

qint64 PostgresCursor::integer(int column) const
{
    // Sums come back as numeric ("12" or "12.0"); both read as the whole number.
    const QByteArray value(PQgetvalue(m_result, m_row, column));
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? number : qint64(value.toDouble());
}

bool PostgresCursor::isNull(int column) const
{
    return PQgetisnull(m_result, m_row, column) != 0;
}

int PostgresCursor::changes() const
{
    // PQcmdTuples gives an empty string for commands that report no count, which reads as 0.
    return m_result ? QByteArray(PQcmdTuples(m_result)).toInt() : 0;
}
