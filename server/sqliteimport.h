#pragma once

#include <QString>

class Database;
class FileStorage;

// Moves a single server onto PostgreSQL: copies every row of a SQLite data folder (accounts
// with their ids and password hashes, tokens, codes, sessions, uploads, tickets) into an
// empty PostgreSQL database in one transaction, and the upload contents and feedback logs
// into the storage, so every link and login goes on working.
class SqliteImport
{
public:
    // Contents are copied to `temporaryDir` (on the storage's side) before they are stored.
    SqliteImport(Database &target, FileStorage &storage, const QString &ticketDir,
                 const QString &temporaryDir);

    // False with `error` set; then the target's tables are as they were.
    bool run(const QString &sourceDataDir, QString *error);
    // What the last run() copied, for the log.
    QString summary() const { return m_summary; }

private:
    bool copyTable(Database &source, const char *table, const char *columns, int count,
                   QString *error);
    bool copyContents(Database &source, const QString &sourceDataDir, QString *error);

    Database &m_target;
    FileStorage &m_storage;
    QString m_ticketDir;
    QString m_temporaryDir;
    QString m_summary;
};
