#pragma once

#include <QString>

#include <mutex>

struct sqlite3;

// The server's SQLite file. Requests arrive on several threads; one lock around the single
// connection keeps every multi-statement check-and-write atomic (a quota check and the insert
// that follows it, a one-time code read and deleted).
class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating when needed) the file and brings its tables up to date.
    bool open(const QString &path, QString *error);

    // Callers hold this lock for as long as they use handle().
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }
    sqlite3 *handle() const { return m_db; }

private:
    bool createSchema(QString *error);
    bool addColumn(const char *table, const char *column, const char *type, char **message);

    sqlite3 *m_db = nullptr;
    std::mutex m_mutex;
};
