/*
 * Copies a SQLite server's rows into an empty target database within one transaction. run() locks
 * both databases and refuses a target that already holds accounts, then copyTable() moves each
 * table in the order of tables[]. Next the serial sequences are moved past the copied ids, and
 * copyContents() stores the uploads and ticket logs. Only after all of that does run() commit.
 */
#include "sqliteimport.h"

#include "database.h"
#include "databasetransaction.h"
#include "filestorage.h"
#include "sqlstatement.h"

#include <QDir>
#include <QFile>

namespace {
// count must equal the number of names in columns, since it sizes both the placeholders and the
// bind loop.
struct Table
{
    const char *name;
    const char *columns;
    int count;
};

// Parents before children, for the foreign keys. rowid keeps the order uploads arrived in.
const Table tables[] = {
    {"accounts", "id, email, display_name, password_hash, created, max_post_size, quota", 7},
    {"tokens", "token_hash, account_id, created, last_used", 4},
    {"codes", "code_hash, account_id, redirect_port, expires", 4},
    {"history_codes", "code_hash, account_id, expires", 3},
    {"sessions", "session_hash, account_id, expires", 3},
    {"items", "rowid, id, account_id, folder, mime_type, description, created", 7},
    {"files", "rowid, id, item_id, name, size, created", 6},
    {"tickets", "id, account_id, email, body, log_size, created", 6},
};

// Numbered parameters for an INSERT: for count 3 this gives "?1, ?2, ?3".
QByteArray placeholders(int count)
{
    QByteArray list;
    for (int i = 1; i <= count; ++i)
        list += (i > 1 ? ", ?" : "?") + QByteArray::number(i);
    return list;
}
} // namespace

SqliteImport::SqliteImport(Database &target, FileStorage &storage, const QString &ticketDir,
                           const QString &temporaryDir)
    : m_target(target), m_storage(storage), m_ticketDir(ticketDir), m_temporaryDir(temporaryDir)
{
}

bool SqliteImport::run(const QString &sourceDataDir, QString *error)
{
    const QString path = QDir(sourceDataDir).filePath(QStringLiteral("zelto.sqlite"));
    if (!QFile::exists(path)) {
        *error = QStringLiteral("no database at ") + path;
        return false;
    }
    std::unique_ptr<Database> source = Database::open(Database::Kind::Sqlite, path, error);
    if (!source)
        return false;
    // The locks and the transaction last until run() returns, so every early return below leaves
    // the transaction uncommitted.
    auto sourceLock = source->lock();
    auto lock = m_target.lock();
    DatabaseTransaction transaction(m_target);
    {
        SqlStatement existing(m_target, "SELECT COUNT(*) FROM accounts");
        // A count that cannot be read stops the import as well, so the target is written only
        // after it is seen to hold no accounts.
        if (!existing.next() || existing.integer(0) > 0) {
            *error = QStringLiteral("the PostgreSQL database already holds accounts; import "
                                    "into an empty one");
            return false;
        }
    }
    // Cleared for each run; a run that stops partway keeps the counts of the tables it finished.
    m_summary.clear();
    for (const Table &table : tables) {
        if (!copyTable(*source, table.name, table.columns, table.count, error))
            return false;
    }
    // The serial columns go on after the copied ids.
    if (!m_target.execScript("SELECT setval(pg_get_serial_sequence('accounts', 'id'), "
                             "(SELECT COALESCE(MAX(id), 0) + 1 FROM accounts), false); "
                             "SELECT setval(pg_get_serial_sequence('items', 'rowid'), "
                             "(SELECT COALESCE(MAX(rowid), 0) + 1 FROM items), false); "
                             "SELECT setval(pg_get_serial_sequence('files', 'rowid'), "
                             "(SELECT COALESCE(MAX(rowid), 0) + 1 FROM files), false);",
                             error))
        return false;
    // Contents first: a failed commit leaves unused files, never rows without content.
    if (!copyContents(*source, sourceDataDir, error))
        return false;
    if (!transaction.commit()) {
        *error = QStringLiteral("cannot commit the import");
        return false;
    }
    return true;
}

bool SqliteImport::copyTable(Database &source, const char *table, const char *columns, int count,
                             QString *error)
{
    // Table and column names are the constants above; every value travels as a parameter.
    const QByteArray select =
        QByteArray("SELECT ") + columns + " FROM " + table + " ORDER BY rowid";
    // For items this gives INSERT INTO items (rowid, id, account_id, folder, mime_type,
    // description, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7).
    const QByteArray insert = QByteArray("INSERT INTO ") + table + " (" + columns + ") VALUES (" +
                              placeholders(count) + ")";
    SqlStatement rows(source, select.constData());
    int copied = 0;
    while (rows.next()) {
        SqlStatement add(m_target, insert.constData());
        for (int column = 0; column < count; ++column) {
            if (rows.isNull(column))
                add.bindNull(column + 1);
            else
                add.bind(column + 1, rows.text(column));
        }
        if (!add.exec()) {
            *error = QStringLiteral("cannot copy a row of ") + QLatin1String(table);
            return false;
        }
        ++copied;
    }
    // next() returns false both at the end and on a failure; ok() tells the two apart, so a read
    // error is not taken for a finished table.
    if (!rows.ok()) {
        *error = QStringLiteral("cannot read ") + QLatin1String(table);
        return false;
    }
    // Adds, for example, "3 accounts, " for three rows; the trailing comma stays in summary().
    m_summary += QStringLiteral("%1 %2, ").arg(copied).arg(QLatin1String(table));
    return true;
}

bool SqliteImport::copyContents(Database &source, const QString &sourceDataDir, QString *error)
{
    const QDir sourceDir(sourceDataDir);
    SqlStatement files(source, "SELECT id FROM files");
    while (files.next()) {
        const QString id = files.text(0);
        const QString from = sourceDir.filePath(QStringLiteral("files/") + id);
        const QString copy = QDir(m_temporaryDir).filePath(id);
        // A copy left over from an earlier attempt is removed first, because QFile::copy does not
        // overwrite an existing file.
        QFile::remove(copy);
        if (!QFile::copy(from, copy) || !m_storage.store(copy, id)) {
            QFile::remove(copy);
            *error = QStringLiteral("cannot copy the content of file ") + id;
            return false;
        }
    }
    SqlStatement logs(source, "SELECT id FROM tickets WHERE log_size IS NOT NULL");
    while (logs.next()) {
        const QString name = logs.text(0) + QStringLiteral(".log");
        const QString from = sourceDir.filePath(QStringLiteral("tickets/") + name);
        const QString to = QDir(m_ticketDir).filePath(name);
        QFile::remove(to);
        // A ticket whose log file is missing from the source is skipped rather than failing the
        // import.
        if (QFile::exists(from) && !QFile::copy(from, to)) {
            *error = QStringLiteral("cannot copy the feedback log ") + name;
            return false;
        }
    }
    // A read error ends either loop just as the last row does, so both queries are checked here.
    return files.ok() && logs.ok();
}
