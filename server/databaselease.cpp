/*
 * Acquires the database when the lease is built and releases it when the lease is destroyed; a
 * moved-from lease releases nothing.
 */
#include "databaselease.h"

#include "database.h"

DatabaseLease::DatabaseLease(Database &database) : m_database(&database)
{
    m_database->acquire();
}

DatabaseLease::~DatabaseLease()
{
    if (m_database)
        m_database->release();
}

DatabaseLease::DatabaseLease(DatabaseLease &&other) noexcept : m_database(other.m_database)
{
    other.m_database = nullptr;
}
