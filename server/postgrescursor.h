#pragma once

#include "sqlcursor.h"

#include <QVector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// A statement sent with its parameters apart from its text (PQexecParams), so values never
// become SQL; rows arrive whole and next() walks them.
class PostgresCursor : public SqlCursor
{
public:
    PostgresCursor(PGconn *connection, const QByteArray &sql);
    ~PostgresCursor() override;

    bool bindText(int index, const QByteArray &utf8) override;
    bool bindInteger(int index, qint64 value) override;
    bool bindNull(int index) override;
    bool next() override;
    bool exec() override;
    bool failed() const override { return m_failed; }
    QByteArray errorMessage() const override { return m_message; }
    QString text(int column) const override;
    qint64 integer(int column) const override;
    bool isNull(int column) const override;
    int changes() const override;

private:
    struct Parameter
    {
        QByteArray value;
        bool null = true;
    };
    bool run();
    Parameter &parameter(int index);

    PGconn *m_connection;
    QByteArray m_sql;
    QVector<Parameter> m_parameters;
    PGresult *m_result = nullptr;
    int m_row = -1;
    bool m_failed = false;
    QByteArray m_message;
};
