/*
 * Keeps idle prepared statements per SQL text so that cursors reuse them. take() pops one under
 * the mutex or else prepares a new one outside it. give() resets a statement and files it back
 * under its own text.
 */
#include "sqlitestatementcache.h"

#include <sqlite3.h>

namespace {
// Statements of one SQL in use at once are few (a query inside another's loop at most).
const size_t maxIdlePerSql = 4;
} // namespace

SqliteStatementCache::~SqliteStatementCache()
{
    for (auto &entry : m_idle) {
        for (sqlite3_stmt *statement : entry.second)
            sqlite3_finalize(statement);
    }
}

sqlite3_stmt *SqliteStatementCache::take(const char *sql, int *result)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_idle.find(sql);
        if (found != m_idle.end() && !found->second.empty()) {
            sqlite3_stmt *statement = found->second.back();
            found->second.pop_back();
            *result = SQLITE_OK;
            return statement;
        }
    }
    sqlite3_stmt *statement = nullptr;
    *result = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
    return statement;
}

void SqliteStatementCache::give(sqlite3_stmt *statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The key is the text the statement was prepared from, so it matches the key that take() looks
    // up for the same SQL.
    std::vector<sqlite3_stmt *> &idle = m_idle[sqlite3_sql(statement)];
    if (idle.size() < maxIdlePerSql)
        idle.push_back(statement);
    else
        sqlite3_finalize(statement);
}
