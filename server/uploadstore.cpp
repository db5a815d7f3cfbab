/*
 * Keeps uploads as item rows, each a folder or a single file, with file rows whose content
 * FileStorage keeps under the file's id. An upload's body arrives in the tmp folder, and commit
 * moves it into storage under a new id before recording the row. On PostgreSQL the row is written
 * directly; otherwise it goes through m_commits, which hands batches of waiting commits to
 * commitBatch. Row changes and size checks run under the database lock with the account's row
 * locked. Per-account and per-item totals are cached in m_usage, which grows on each insert and is
 * cleared when a batch fails.
 */
#include "uploadstore.h"

#include "accountstore.h"
#include "database.h"
#include "databasetransaction.h"
#include "filestorage.h"
#include "securerandom.h"
#include "sqlstatement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
// The number of random bytes drawn for item ids, file ids and temporary file names.
const int idBytes = 16;

// Reads the columns in the order id, item_id, name, size, created, which every files SELECT here
// returns.
UploadedFile readFile(const SqlStatement &query)
{
    UploadedFile file;
    file.id = query.text(0);
    file.itemId = query.text(1);
    file.name = query.text(2);
    file.size = query.integer(3);
    file.created = query.integer(4);
    return file;
}

// A row of "SELECT id, account_id, folder, mime_type, description, created FROM items".
UploadItem readItem(const SqlStatement &query)
{
    UploadItem item;
    item.id = query.text(0);
    item.accountId = query.integer(1);
    item.folder = query.integer(2) != 0;
    item.mimeType = query.text(3);
    item.description = query.text(4);
    item.created = query.integer(5);
    return item;
}
} // namespace

// The temporary folder is tmp under the data folder; m_commits is handed commitBatch, which writes
// each batch it gathers.
UploadStore::UploadStore(Database &database, FileStorage &storage, const QString &dataDir)
    : m_database(database), m_storage(storage),
      m_temporaryDir(QDir(dataDir).filePath(QStringLiteral("tmp"))),
      // Only a SQLite file is this process's alone; on a shared database other instances
      // insert files too.
      m_usage(database.kind() == Database::Kind::Sqlite),
      m_commits([this](const std::vector<PendingFile *> &batch) { commitBatch(batch); })
{
}

bool UploadStore::prepareFolders(QString *error)
{
    QDir temporary(m_temporaryDir);
    // Any partial bodies left from a previous run are deleted first, so this has to run before
    // uploads start, never while they are in flight.
    if (temporary.exists() && !temporary.removeRecursively()) {
        *error = QStringLiteral("cannot empty ") + m_temporaryDir;
        return false;
    }
    if (!QDir().mkpath(m_temporaryDir)) {
        *error = QStringLiteral("cannot create ") + m_temporaryDir;
        return false;
    }
    // Only the owner may list, read or write the temporary folder.
    QFile::setPermissions(m_temporaryDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return m_storage.prepare(error);
}

// Runs the database's own row-lock SQL for the account and returns false when no row came back,
// whether the account is gone or the query failed. Callers hold the database lock inside a
// transaction, so the row lock lasts until commit.
bool UploadStore::lockAccount(qint64 accountId)
{
    SqlStatement row(m_database, m_database.lockAccountSql());
    row.bind(1, accountId);
    return row.next();
}

bool UploadStore::isValidId(const QString &id)
{
    // Exactly 32 lower-case hexadecimal characters, checked before any query, so other strings
    // never reach the database.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    return pattern.match(id).hasMatch();
}

std::optional<UploadItem> UploadStore::createItem(qint64 accountId, bool folder,
                                                  const QString &mimeType,
                                                  const QString &description, bool *throttled,
                                                  const QString &requestKey)
{
    if (throttled)
        *throttled = false;
    UploadItem item;
    item.id = SecureRandom::hex(idBytes);
    item.accountId = accountId;
    item.folder = folder;
    item.mimeType = mimeType;
    item.description = description;
    item.created = QDateTime::currentSecsSinceEpoch();
    auto lock = m_database.lock();
    DatabaseTransaction transaction(m_database);
    if (!lockAccount(accountId))
        return std::nullopt;
    // A repeated request with the same key gets the item the first one created. This comes before
    // the rate check, so a retry is not counted against the limit.
    if (!requestKey.isEmpty()) {
        SqlStatement earlier(m_database,
                             "SELECT id, account_id, folder, mime_type, description, created "
                             "FROM items WHERE account_id = ?1 AND request_key = ?2");
        earlier.bind(1, accountId).bind(2, requestKey);
        if (earlier.next())
            return readItem(earlier);
        // next() returning false means either no row or an error; ok() tells them apart, and an
        // error refuses rather than creating a second item.
        if (!earlier.ok())
            return std::nullopt;
    }
    {
        // Counted under the insert's lock, so requests side by side share the budget.
        SqlStatement recent(m_database, "SELECT COUNT(*) FROM items "
                                        "WHERE account_id = ?1 AND created > ?2");
        // Counts items created in the last 60 seconds. With a limit of 10 and 10 such items, 10 >=
        // 10 refuses the next one and sets throttled.
        recent.bind(1, accountId).bind(2, item.created - 60);
        if (!recent.next())
            return std::nullopt;
        if (recent.integer(0) >= m_itemsPerMinute) {
            if (throttled)
                *throttled = true;
            return std::nullopt;
        }
    }
    SqlStatement insert(m_database,
                        "INSERT INTO items (id, account_id, folder, mime_type, description, "
                        "created, request_key) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.bind(1, item.id).bind(2, accountId).bind(3, qint64(folder ? 1 : 0));
    insert.bind(4, mimeType).bind(5, description).bind(6, item.created);
    // Without a key the column is NULL.
    if (requestKey.isEmpty())
        insert.bindNull(7);
    else
        insert.bind(7, requestKey);
    if (!insert.exec() || !transaction.commit())
        return std::nullopt;
    return item;
}

std::optional<UploadItem> UploadStore::item(const QString &id)
{
    if (!isValidId(id))
        return std::nullopt;
    auto lock = m_database.lock();
    SqlStatement query(m_database, "SELECT id, account_id, folder, mime_type, description, created "
                                   "FROM items WHERE id = ?1");
    query.bind(1, id);
    if (!query.next())
        return std::nullopt;
    return readItem(query);
}

QList<UploadedFile> UploadStore::files(const QString &itemId)
{
    QList<UploadedFile> result;
    auto lock = m_database.lock();
    // Ordered by creation time, with rowid keeping insertion order for files created in the same
    // second.
    SqlStatement query(m_database,
                       "SELECT id, item_id, name, size, created FROM files WHERE item_id = ?1 "
                       "ORDER BY created, rowid");
    query.bind(1, itemId);
    while (query.next())
        result.append(readFile(query));
    return result;
}

std::optional<UploadedFile> UploadStore::file(const QString &itemId, const QString &fileId)
{
    if (!isValidId(itemId) || !isValidId(fileId))
        return std::nullopt;
    return oneFile("SELECT id, item_id, name, size, created FROM files "
                   "WHERE item_id = ?1 AND id = ?2",
                   itemId, fileId);
}

// The SQL must select the columns readFile expects and take the item id as ?1 and the matched
// value as ?2.
std::optional<UploadedFile> UploadStore::oneFile(const char *sql, const QString &itemId,
                                                 const QString &value)
{
    auto lock = m_database.lock();
    SqlStatement query(m_database, sql);
    query.bind(1, itemId).bind(2, value);
    if (!query.next())
        return std::nullopt;
    return readFile(query);
}

// usage and itemSize take the database lock, while accountBytes and itemTotals below do not, so
// insert can call them under the lock commitBatch already holds.
qint64 UploadStore::usage(qint64 accountId)
{
    auto lock = m_database.lock();
    return accountBytes(accountId);
}

qint64 UploadStore::itemSize(const QString &itemId)
{
    auto lock = m_database.lock();
    return itemTotals(itemId).bytes;
}

qint64 UploadStore::accountBytes(qint64 accountId)
{
    // A cached sum is returned without a query; a failed query returns 0 and caches nothing.
    if (const std::optional<qint64> cached = m_usage.account(accountId))
        return *cached;
    SqlStatement query(m_database, "SELECT COALESCE(SUM(f.size), 0) FROM files f "
                                   "JOIN items i ON i.id = f.item_id WHERE i.account_id = ?1");
    query.bind(1, accountId);
    if (!query.next())
        return 0;
    m_usage.setAccount(accountId, query.integer(0));
    return query.integer(0);
}

UsageCache::ItemTotals UploadStore::itemTotals(const QString &itemId)
{
    if (const std::optional<UsageCache::ItemTotals> cached = m_usage.item(itemId))
        return *cached;
    SqlStatement query(m_database,
                       "SELECT COUNT(*), COALESCE(SUM(size), 0) FROM files WHERE item_id = ?1");
    query.bind(1, itemId);
    if (!query.next())
        return UsageCache::ItemTotals();
    // Count first and byte sum second, as the query selects them.
    const UsageCache::ItemTotals totals{query.integer(0), query.integer(1)};
    m_usage.setItem(itemId, totals);
    return totals;
}

QList<UploadSummary> UploadStore::uploadsOf(qint64 accountId, int offset, int count)
{
    QList<UploadSummary> result;
    auto lock = m_database.lock();
    // The inner SELECT takes the page of items first, newest first with rowid breaking ties, so
    // LIMIT and OFFSET count items and not joined file rows. For example, offset 20 and count 10
    // give the 21st to 30th newest items. The LEFT JOIN keeps items without files, with count 0
    // and size 0, and i.r is grouped so the outer ORDER BY can use it.
    SqlStatement query(
        m_database, "SELECT i.id, i.folder, i.mime_type, i.description, i.created, COUNT(f.id), "
                    "COALESCE(SUM(f.size), 0), "
                    "(SELECT name FROM files WHERE item_id = i.id ORDER BY created, rowid LIMIT 1) "
                    "FROM (SELECT rowid AS r, * FROM items WHERE account_id = ?1 "
                    "ORDER BY created DESC, rowid DESC LIMIT ?2 OFFSET ?3) i "
                    "LEFT JOIN files f ON f.item_id = i.id "
                    "GROUP BY i.id, i.folder, i.mime_type, i.description, i.created, i.r "
                    "ORDER BY i.created DESC, i.r DESC");
    query.bind(1, accountId).bind(2, qint64(count)).bind(3, qint64(offset));
    while (query.next()) {
        UploadSummary summary;
        summary.item.id = query.text(0);
        summary.item.accountId = accountId;
        summary.item.folder = query.integer(1) != 0;
        summary.item.mimeType = query.text(2);
        summary.item.description = query.text(3);
        summary.item.created = query.integer(4);
        summary.fileCount = int(query.integer(5));
        summary.size = query.integer(6);
        // The name of the item's first file in upload order, from the correlated subquery.
        summary.firstName = query.text(7);
        result.append(summary);
    }
    return result;
}

QString UploadStore::newTemporaryPath() const
{
    // A random name in the temporary folder, which prepareFolders empties on start.
    return QDir(m_temporaryDir).filePath(SecureRandom::hex(idBytes));
}

std::unique_ptr<QIODevice> UploadStore::openContent(const UploadedFile &file) const
{
    return m_storage.open(file.id);
}

bool UploadStore::isValidRequestKey(const QString &key)
{
    // One to 64 letters, digits or the characters _ . : -.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.:-]{1,64}$"));
    return pattern.match(key).hasMatch();
}

std::optional<UploadedFile> UploadStore::storedFor(const QString &itemId, const QString &requestKey)
{
    // Without a key there is nothing to match, and no query is made.
    if (requestKey.isEmpty())
        return std::nullopt;
    return oneFile("SELECT id, item_id, name, size, created FROM files "
                   "WHERE item_id = ?1 AND request_key = ?2",
                   itemId, requestKey);
}

UploadStore::Commit UploadStore::commit(const UploadItem &item, const Account &account,
                                        const QString &temporaryPath, const QString &name,
                                        qint64 size, QString *fileId, const QString &requestKey)
{
    // The result starts as Failed, which is what the caller sees if the batch never reaches this
    // file. pending lives on this stack and its result is read right after submit returns, so the
    // result must be set by then.
    PendingFile pending{&item, &account, UploadedFile(), requestKey, Commit::Failed, QString()};
    pending.file.id = SecureRandom::hex(idBytes);
    pending.file.itemId = item.id;
    pending.file.name = name;
    pending.file.size = size;
    pending.file.created = QDateTime::currentSecsSinceEpoch();
    // The content takes its final name before the batch: the renames of a whole batch reach
    // the disk with one flush of the folder, made before the database is locked. Until its
    // row is committed nothing refers to it.
    if (!m_storage.store(temporaryPath, pending.file.id)) {
        // Content that could not be moved into storage is dropped with its temporary file.
        QFile::remove(temporaryPath);
        return Commit::Failed;
    }
    // SQLite has one writer: commits that arrive together share a transaction and its flush.
    // PostgreSQL gives each request a connection of its own, so an account waiting for its
    // row's lock holds up no other account's upload.
    if (m_database.kind() == Database::Kind::Postgresql)
        commitBatch({&pending});
    else
        m_commits.submit(pending);
    // A repeated request reports the id stored the first time; the new copy of the content is then
    // removed below, since the earlier row has its own.
    if (pending.result == Commit::Repeated)
        *fileId = pending.earlierId;
    // With any result but Stored, no row refers to the content, so it is removed from storage.
    if (pending.result != Commit::Stored) {
        m_storage.remove(pending.file.id);
        return pending.result;
    }
    *fileId = pending.file.id;
    return Commit::Stored;
}

// Writes a batch in one transaction. A failed flush of the storage folder returns at once, leaving
// every file at its initial Failed result, and a batch that stores nothing is never committed.
void UploadStore::commitBatch(const std::vector<PendingFile *> &batch)
{
    // The contents' names in the folder are on disk before the rows that refer to them.
    if (!m_storage.sync())
        return;
    auto lock = m_database.lock();
    DatabaseTransaction transaction(m_database);
    // If the transaction did not open, the loop stops before the first file.
    bool ok = transaction.isOpen();
    bool stored = false;
    for (PendingFile *pending : batch) {
        if (!ok)
            break;
        // Each file in a savepoint of its own: a refused one leaves the others in the batch.
        ok = SqlStatement(m_database, "SAVEPOINT upload").exec();
        if (!ok)
            break;
        pending->result = insert(*pending);
        // Rolling back to the savepoint undoes only this file's work and keeps its result
        // (Conflict, TooLarge, OverQuota, Repeated or Failed); the savepoint is then released
        // either way.
        if (pending->result != Commit::Stored)
            ok = SqlStatement(m_database, "ROLLBACK TO upload").exec();
        ok = ok && SqlStatement(m_database, "RELEASE upload").exec();
        stored = stored || pending->result == Commit::Stored;
    }
    // Returns on success, when either nothing was stored so nothing needs committing, or the
    // commit went through.
    if (ok && (!stored || transaction.commit()))
        return;
    // The cache already counted files whose rows are now lost, so it is cleared. Every file in the
    // batch is then reported Failed, whatever its earlier result.
    m_usage.clear();
    for (PendingFile *pending : batch)
        pending->result = Commit::Failed;
}

UploadStore::Commit UploadStore::insert(PendingFile &pending)
{
    const UploadedFile &file = pending.file;
    const Account &account = *pending.account;
    // The account's row stays locked until the insert is committed: uploads through other
    // instances of the service wait here, so sums and quota cannot both pass unseen.
    if (!lockAccount(account.id))
        return Commit::Failed;
    if (!pending.requestKey.isEmpty()) {
        // Under the account's lock: an attempt still running when its request was sent again
        // elsewhere finds the other's row here, whichever committed first.
        SqlStatement earlier(m_database,
                             "SELECT id FROM files WHERE item_id = ?1 AND request_key = ?2");
        earlier.bind(1, file.itemId).bind(2, pending.requestKey);
        if (earlier.next()) {
            pending.earlierId = earlier.text(0);
            return Commit::Repeated;
        }
        if (!earlier.ok())
            return Commit::Failed;
    }
    // Totals come from the cache or, on a miss, from the database inside this transaction, so
    // files stored earlier in the same batch are included.
    const UsageCache::ItemTotals item = itemTotals(file.itemId);
    const qint64 accountUsed = accountBytes(account.id);
    // A non-folder item takes one file, and a second one is a Conflict; this check comes before
    // the size checks, so it takes precedence over them.
    if (!pending.item->folder && item.files > 0)
        return Commit::Conflict;
    // maxPostSize bounds the item's total. An item holding 3000000 bytes plus a 2000000-byte file
    // comes to 5000000, which is TooLarge against a 4000000 limit.
    if (item.bytes + file.size > account.maxPostSize)
        return Commit::TooLarge;
    // The quota bounds the account's files across all its items.
    if (accountUsed + file.size > account.quota)
        return Commit::OverQuota;

    // The content is already in place: a stop before the commit leaves a file nothing refers
    // to, never a row without its whole content.
    SqlStatement insert(m_database,
                        "INSERT INTO files (id, item_id, name, size, created, request_key) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.bind(1, file.id).bind(2, file.itemId).bind(3, file.name).bind(4, file.size);
    insert.bind(5, file.created);
    if (pending.requestKey.isEmpty())
        insert.bindNull(6);
    else
        insert.bind(6, pending.requestKey);
    if (!insert.exec())
        return Commit::Failed;
    // The cache is raised only after the row is inserted; if the batch then fails, commitBatch
    // clears it.
    m_usage.add(account.id, file.itemId, file.size);
    return Commit::Stored;
}
