/*
 * Declares the SQLite SqlCursor, which holds the connection, the optional cache its statement is
 * borrowed from, and the statement itself; once m_failed is true it stays true for the cursor's
 * life.
 */
#pragma once

#include "sqlcursor.h"

class SqliteStatementCache;
struct sqlite3;
struct sqlite3_stmt;

class SqliteCursor : public SqlCursor
{
public:
    // With a cache, the statement comes from it and goes back to it afterwards.
    SqliteCursor(sqlite3 *db, const char *sql, SqliteStatementCache *cache = nullptr);
    ~SqliteCursor() override;

    bool bindText(int index, const QByteArray &utf8) override;
    bool bindInteger(int index, qint64 value) override;
    bool bindNull(int index) override;
    bool next() override;
    bool exec() override;
    bool failed() const override { return m_failed; }
    QByteArray errorMessage() const override;
    QString text(int column) const override;
    qint64 integer(int column) const override;
    bool isNull(int column) const override;
    int changes() const override;

private:
    bool check(int result);

    sqlite3 *m_db;
    SqliteStatementCache *m_cache;
    // Stays null when preparation fails; the destructor copes with that.
    sqlite3_stmt *m_statement = nullptr;
    bool m_failed = false;
};
