#include "postgresdatabase.h"

#include "postgrescursor.h"

#include <QDebug>

#include <libpq-fe.h>

PostgresDatabase::~PostgresDatabase()
{
    PQfinish(m_connection);
}

bool PostgresDatabase::open(const QString &conninfo, QString *error)
{
    m_connection = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(m_connection) != CONNECTION_OK) {
        // libpq's message names host and database, never the password.
        *error = QStringLiteral("cannot connect to PostgreSQL: ") +
                 QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        return false;
    }
    return execScript("SET client_min_messages = warning; SET TIME ZONE 'UTC';", error);
}

void PostgresDatabase::reconnectIfBroken()
{
    if (PQstatus(m_connection) == CONNECTION_OK)
        return;
    qWarning("zelto-server: PostgreSQL connection lost; connecting again");
    PQreset(m_connection);
}

std::unique_ptr<SqlCursor> PostgresDatabase::prepare(const char *sql)
{
    reconnectIfBroken();
    return std::make_unique<PostgresCursor>(m_connection, translatePlaceholders(sql));
}

bool PostgresDatabase::execScript(const char *sql, QString *error)
{
    reconnectIfBroken();
    PGresult *result = PQexec(m_connection, sql);
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return true;
    *error = QStringLiteral("cannot prepare the database: ") +
             QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
    return false;
}

QByteArray PostgresDatabase::translatePlaceholders(const char *sql)
{
    QByteArray out;
    bool quoted = false;
    for (const char *p = sql; *p; ++p) {
        if (*p == '\'')
            quoted = !quoted;
        if (!quoted && *p == '?' && p[1] >= '0' && p[1] <= '9')
            out.append('$');
        else
            out.append(*p);
    }
    return out;
}
