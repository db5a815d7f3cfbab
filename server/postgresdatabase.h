#pragma once

#include "database.h"

#include <QByteArray>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

typedef struct pg_conn PGconn;

// The shared back end: a PostgreSQL server that several instances use at once (through
// libpq). Each lease takes a connection of a bounded pool, so that a request waiting for a
// row lock holds up no other; connections are made when all are busy and the bound is not
// reached, and one the server dropped (a restart, a terminated session) is replaced before
// it is leased again.
class PostgresDatabase : public Database
{
public:
    static const int defaultConnections = 8;

    PostgresDatabase() = default;
    ~PostgresDatabase() override;

    // `conninfo` is a libpq connection string or postgresql:// URL; at most `connections`
    // are open at once. Connects once, so that a wrong address fails at start.
    bool open(const QString &conninfo, QString *error, int connections = defaultConnections);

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

protected:
    void acquire() override;
    void release() override;

private:
    // A new session with the server's settings; null with `error` set when it fails.
    PGconn *connect(QString *error) const;
    // Whether an idle connection is still a session: a server that ended it has said so on
    // its socket, which is looked at here without waiting.
    static bool isAlive(PGconn *connection);
    // The connection the calling thread leased; null without a lease.
    PGconn *leased();
    bool exec(PGconn *connection, const char *sql, QString *error) const;

    QByteArray m_conninfo;
    QByteArray m_applicationName;
    int m_capacity = defaultConnections;

    std::mutex m_poolMutex;
    std::condition_variable m_returned;
    std::vector<PGconn *> m_idle;
    // Connections open, idle or leased, and those being made.
    int m_open = 0;
    std::unordered_map<std::thread::id, PGconn *> m_leased;
};
