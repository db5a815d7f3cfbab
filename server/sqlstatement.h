#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement. Outside values only ever enter SQL through bind(), never by
// splicing text into the statement. Failures are remembered in ok() and logged once.
class SqlStatement
{
public:
    SqlStatement(sqlite3 *db, const char *sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // Parameters are numbered from 1, as in SQLite.
    SqlStatement &bind(int index, const QString &value);
    SqlStatement &bind(int index, qint64 value);
    SqlStatement &bindNull(int index);

    // Runs the statement up to its next row: true while a row is available.
    bool next();
    // Runs a statement that returns no rows; true on success.
    bool exec();

    QString text(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;

    bool ok() const { return m_ok; }
    // Rows changed by the last exec().
    int changes() const;

private:
    void fail(const char *what);

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    bool m_ok = true;
};
