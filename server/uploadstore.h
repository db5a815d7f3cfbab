#pragma once

#include "groupcommit.h"
#include "usagecache.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;

class Database;
class FileStorage;
struct Account;

// What an upload init creates: one file, or a folder that collects several.
struct UploadItem
{
    QString id;
    qint64 accountId = 0;
    bool folder = false;
    QString mimeType;
    QString description;
    qint64 created = 0;
};

struct UploadedFile
{
    QString id;
    QString itemId;
    // The client's file name, cleaned; shown to people, never used as a path.
    QString name;
    qint64 size = 0;
    qint64 created = 0;
};

struct UploadSummary
{
    UploadItem item;
    int fileCount = 0;
    qint64 size = 0;
    QString firstName;
};

// Upload items and their files. Contents live in the file storage under random ids; the names
// the client sent stay in the database only, so no client text ever reaches a path on disk.
// Bodies arrive in DATA/tmp, a folder of this instance alone.
class UploadStore
{
public:
    // Repeated: a request with the same key already stored its file in the item.
    enum class Commit { Stored, Repeated, Conflict, TooLarge, OverQuota, Failed };

    UploadStore(Database &database, FileStorage &storage, const QString &dataDir);

    // Creates the folders and throws away partial uploads a previous run left behind.
    bool prepareFolders(QString *error);

    // Items one account may create a minute.
    void setItemsPerMinute(int count) { m_itemsPerMinute = count; }
    // nullopt when it could not be stored, or (with `throttled` set) when the account has
    // created its items of this minute. With a `requestKey`, a request that repeats one the
    // account made gets the item the first one created.
    std::optional<UploadItem> createItem(qint64 accountId, bool folder, const QString &mimeType,
                                         const QString &description, bool *throttled = nullptr,
                                         const QString &requestKey = QString());
    std::optional<UploadItem> item(const QString &id);
    QList<UploadedFile> files(const QString &itemId);
    std::optional<UploadedFile> file(const QString &itemId, const QString &fileId);
    qint64 usage(qint64 accountId);
    qint64 itemSize(const QString &itemId);
    // At most `count` of the account's uploads, newest first, after skipping `offset`.
    QList<UploadSummary> uploadsOf(qint64 accountId, int offset, int count);

    // Where a request body is written while it arrives.
    QString newTemporaryPath() const;
    // Moves a received body into the item, checking (atomically with the insert) that a
    // single item is still empty, the item stays within the account's post size and the
    // account within its quota. The temporary file is gone afterwards in every case. Returns
    // Stored once the content and its row are on disk; uploads committing at the same time
    // share one transaction. With a `requestKey`, a request that repeats one already stored in
    // the item stores nothing and gets the first one's file id.
    Commit commit(const UploadItem &item, const Account &account, const QString &temporaryPath,
                  const QString &name, qint64 size, QString *fileId,
                  const QString &requestKey = QString());
    // The file the request with `requestKey` stored in the item, if any.
    std::optional<UploadedFile> storedFor(const QString &itemId, const QString &requestKey);
    // Whether `key` may serve as a request key (a few dozen letters, digits and -_.:).
    static bool isValidRequestKey(const QString &key);

    // The stored content of `file`, open for reading; null when it cannot be read.
    std::unique_ptr<QIODevice> openContent(const UploadedFile &file) const;

    // Ids are 32 lower-case hex digits; anything else (a path, "..") is never looked up.
    static bool isValidId(const QString &id);

private:
    // The file row `sql` selects by item (?1) and one more value (?2), if any.
    std::optional<UploadedFile> oneFile(const char *sql, const QString &itemId,
                                        const QString &value);
    // One received body on its way into the database.
    struct PendingFile
    {
        const UploadItem *item;
        const Account *account;
        UploadedFile file;
        QString requestKey;
        Commit result = Commit::Failed;
        // With Repeated: the file the same request stored before.
        QString earlierId;
    };

    void commitBatch(const std::vector<PendingFile *> &batch);
    // Checks and inserts one file inside the batch's transaction.
    Commit insert(PendingFile &pending);
    // Totals under the database's lock, from the cache when it has them.
    qint64 accountBytes(qint64 accountId);
    UsageCache::ItemTotals itemTotals(const QString &itemId);
    // Locks the account's row (see Database::lockAccountSql) inside the open transaction.
    bool lockAccount(qint64 accountId);

    Database &m_database;
    FileStorage &m_storage;
    QString m_temporaryDir;
    int m_itemsPerMinute = 60;
    UsageCache m_usage;
    GroupCommit<PendingFile> m_commits;
};
