#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class Database;
class SqlCursor;

// One prepared statement. Outside values only ever enter SQL through bind(), never by
// splicing text into the statement. Failures are remembered in ok() and logged once.
class SqlStatement
{
public:
    SqlStatement(Database &database, const char *sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // Parameters are numbered from 1 and written ?1, ?2, … in the SQL.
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
    bool check(bool result, const char *what);

    std::unique_ptr<SqlCursor> m_cursor;
    bool m_ok = true;
};
