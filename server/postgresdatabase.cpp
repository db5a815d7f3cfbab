#include "postgresdatabase.h"

#include "postgrescursor.h"

#include <QCoreApplication>

#include <algorithm>

#include <libpq-fe.h>
#include <poll.h>

PostgresDatabase::~PostgresDatabase()
{
    for (PGconn *connection : m_idle)
        PQfinish(connection);
}

bool PostgresDatabase::open(const QString &conninfo, QString *error, int connections)
{
    m_conninfo = conninfo.toUtf8();
    // Sessions are told apart by their process, in pg_stat_activity and in the server's log.
    m_applicationName = "zelto-server " + QByteArray::number(QCoreApplication::applicationPid());
    m_capacity = std::max(1, connections);
    PGconn *first = connect(error);
    if (!first)
        return false;
    m_idle.push_back(first);
    m_open = 1;
    return true;
}

PGconn *PostgresDatabase::connect(QString *error) const
{
    const char *keywords[] = {"dbname", "fallback_application_name", nullptr};
    const char *values[] = {m_conninfo.constData(), m_applicationName.constData(), nullptr};
    PGconn *connection = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(connection) != CONNECTION_OK) {
        // libpq's message names host and database, never the password.
        *error = QStringLiteral("cannot connect to PostgreSQL: ") +
                 QString::fromUtf8(PQerrorMessage(connection)).trimmed();
        PQfinish(connection);
        return nullptr;
    }
    if (!exec(connection, "SET client_min_messages = warning; SET TIME ZONE 'UTC';", error)) {
        PQfinish(connection);
        return nullptr;
    }
    return connection;
}

bool PostgresDatabase::isAlive(PGconn *connection)
{
    if (PQstatus(connection) != CONNECTION_OK)
        return false;
    // An idle session has nothing to say: one with something to read is being ended by the
    // server (its farewell may come before the end of the stream), or was told of a changed
    // setting; a new session is cheaper than telling which.
    pollfd socket{PQsocket(connection), POLLIN, 0};
    return poll(&socket, 1, 0) == 0;
}

void PostgresDatabase::acquire()
{
    std::unique_lock<std::mutex> lock(m_poolMutex);
    m_returned.wait(lock, [this] { return !m_idle.empty() || m_open < m_capacity; });
    PGconn *connection = nullptr;
    if (!m_idle.empty()) {
        connection = m_idle.back();
        m_idle.pop_back();
    } else {
        ++m_open;
    }
    lock.unlock();
    if (connection && !isAlive(connection)) {
        qWarning("zelto-server: a PostgreSQL connection was closed by the server; opening "
                 "another");
        PQfinish(connection);
        connection = nullptr;
    }
    if (!connection) {
        QString error;
        connection = connect(&error);
        if (!connection)
            qWarning("zelto-server: %s", qPrintable(error));
    }
    lock.lock();
    // Without a connection the lease still counts one, so that its statements fail and its
    // release gives the place back.
    m_leased[std::this_thread::get_id()] = connection;
}

void PostgresDatabase::release()
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    const auto found = m_leased.find(std::this_thread::get_id());
    if (found == m_leased.end())
        return;
    PGconn *connection = found->second;
    m_leased.erase(found);
    // A connection left inside a transaction, or broken, is not handed to anyone else.
    if (connection && PQstatus(connection) == CONNECTION_OK &&
        PQtransactionStatus(connection) == PQTRANS_IDLE) {
        m_idle.push_back(connection);
    } else {
        PQfinish(connection);
        --m_open;
    }
    m_returned.notify_one();
}

PGconn *PostgresDatabase::leased()
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    const auto found = m_leased.find(std::this_thread::get_id());
    return found == m_leased.end() ? nullptr : found->second;
}

std::unique_ptr<SqlCursor> PostgresDatabase::prepare(const char *sql)
{
    return std::make_unique<PostgresCursor>(leased(), translatePlaceholders(sql));
}

bool PostgresDatabase::exec(PGconn *connection, const char *sql, QString *error) const
{
    PGresult *result = PQexec(connection, sql);
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return true;
    *error = QStringLiteral("cannot prepare the database: ") +
             QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    return false;
}

bool PostgresDatabase::execScript(const char *sql, QString *error)
{
    if (PGconn *connection = leased())
        return exec(connection, sql, error);
    const DatabaseLease lease = lock();
    return exec(leased(), sql, error);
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
