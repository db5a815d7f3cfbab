#pragma once

class Database;

// BEGIN on construction, ROLLBACK on destruction unless commit() succeeded. The caller holds
// the database's lock around it.
class DatabaseTransaction
{
public:
    explicit DatabaseTransaction(Database &database);
    ~DatabaseTransaction();
    DatabaseTransaction(const DatabaseTransaction &) = delete;
    DatabaseTransaction &operator=(const DatabaseTransaction &) = delete;

    bool isOpen() const { return m_open; }
    bool commit();

private:
    Database &m_database;
    bool m_open = false;
};
