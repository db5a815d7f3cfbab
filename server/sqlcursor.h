#pragma once

#include <QByteArray>
#include <QString>

// One prepared statement of one database back end; SqlStatement is what the stores use.
// Parameters are numbered from 1 and written ?1, ?2, … in the SQL text.
class SqlCursor
{
public:
    virtual ~SqlCursor() = default;

    virtual bool bindText(int index, const QByteArray &utf8) = 0;
    virtual bool bindInteger(int index, qint64 value) = 0;
    virtual bool bindNull(int index) = 0;

    // Runs the statement (the first time) and moves to its next row; false at the end or on
    // an error (then failed() is true).
    virtual bool next() = 0;
    // Runs a statement that returns no rows.
    virtual bool exec() = 0;
    virtual bool failed() const = 0;
    // The back end's own message of the last failure; never holds bound values.
    virtual QByteArray errorMessage() const = 0;

    virtual QString text(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    // Rows changed by the last exec().
    virtual int changes() const = 0;
};
