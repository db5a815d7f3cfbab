#pragma once

#include "sqlcursor.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteCursor : public SqlCursor
{
public:
    SqliteCursor(sqlite3 *db, const char *sql);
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
    sqlite3_stmt *m_statement = nullptr;
    bool m_failed = false;
};
