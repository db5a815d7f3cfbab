#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Prepared statements kept for the next use of the same SQL: compiling the text is most of
// the work of the short queries every request makes.
class SqliteStatementCache
{
public:
    explicit SqliteStatementCache(sqlite3 *db) : m_db(db) {}
    // Finalizes every statement kept, which the connection needs before it closes.
    ~SqliteStatementCache();
    SqliteStatementCache(const SqliteStatementCache &) = delete;
    SqliteStatementCache &operator=(const SqliteStatementCache &) = delete;

    // A kept statement of that SQL, or a newly prepared one; null with `result` set when the
    // SQL does not compile.
    sqlite3_stmt *take(const char *sql, int *result);
    // Resets the statement (its read ends, its parameters are cleared) and keeps it.
    void give(sqlite3_stmt *statement);

private:
    sqlite3 *m_db;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::vector<sqlite3_stmt *>> m_idle;
};
