/*
 * Runs BEGIN, COMMIT and ROLLBACK as one-off statements, with m_open recording whether a rollback
 * is still owed.
 */
#include "databasetransaction.h"

#include "database.h"
#include "sqlstatement.h"

DatabaseTransaction::DatabaseTransaction(Database &database) : m_database(database)
{
    SqlStatement begin(m_database, m_database.beginSql());
    m_open = begin.exec();
}

DatabaseTransaction::~DatabaseTransaction()
{
    if (m_open) {
        SqlStatement rollback(m_database, "ROLLBACK");
        rollback.exec();
    }
}

bool DatabaseTransaction::commit()
{
    if (!m_open)
        return false;
    // Cleared before COMMIT runs, so the destructor never rolls back again, whether the commit
    // succeeds or not.
    m_open = false;
    SqlStatement commit(m_database, "COMMIT");
    if (commit.exec())
        return true;
    SqlStatement rollback(m_database, "ROLLBACK");
    rollback.exec();
    return false;
}
