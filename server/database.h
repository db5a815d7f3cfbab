#pragma once

#include "databaselease.h"

#include <QString>

#include <memory>
#include <mutex>

class SqlCursor;

// The server's database: one interface over SQLite (a file, the default) and PostgreSQL
// (shared by several instances). Requests arrive on several threads; callers hold lock() for
// as long as they use it, and their statements run on the connection it leased them. Checks
// and writes that must not interleave with other processes run in a transaction
// (DatabaseTransaction).
class Database
{
public:
    enum class Kind { Sqlite, Postgresql };

    virtual ~Database() = default;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // A SQLite file at `target`, or a PostgreSQL server named by the connection string
    // `target`; opened and brought up to the newest schema. Null with `error` set on failure.
    static std::unique_ptr<Database> open(Kind kind, const QString &target, QString *error);

    DatabaseLease lock() { return DatabaseLease(*this); }

    virtual Kind kind() const = 0;
    virtual std::unique_ptr<SqlCursor> prepare(const char *sql) = 0;
    // Runs statements without parameters (schema changes); false with `error` set.
    virtual bool execScript(const char *sql, QString *error) = 0;
    // A transaction that takes the write lock at once where the back end has one.
    virtual const char *beginSql() const = 0;
    // Selects the row of account ?1 and, where rows can be locked, locks it for the rest of
    // the transaction: the check-then-write of quotas and allowances of one account runs in
    // one process at a time.
    virtual const char *lockAccountSql() const = 0;
    // What makes a SELECT lock the rows it reads until the transaction ends, where the back
    // end locks rows ("" for SQLite, whose transactions already exclude each other).
    virtual const char *rowLockSuffix() const = 0;

protected:
    Database() = default;

    // A lease begins and ends: by default the one connection, one thread at a time.
    friend class DatabaseLease;
    virtual void acquire() { m_mutex.lock(); }
    virtual void release() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};
