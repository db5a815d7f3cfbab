#pragma once

class Database;

// A database held by the calling thread until the lease goes: the connection its statements
// and transactions run on (SQLite's one connection, taken exclusively; one of PostgreSQL's
// pool, so that other threads go on with theirs meanwhile).
class DatabaseLease
{
public:
    explicit DatabaseLease(Database &database);
    ~DatabaseLease();
    DatabaseLease(DatabaseLease &&other) noexcept;
    DatabaseLease(const DatabaseLease &) = delete;
    DatabaseLease &operator=(const DatabaseLease &) = delete;
    DatabaseLease &operator=(DatabaseLease &&) = delete;

private:
    Database *m_database;
};
