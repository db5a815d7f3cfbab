#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <unordered_map>

// Bytes stored per account, and files and bytes per item, kept in memory while this process
// is the only writer of the database (SQLite): summing every row of an account on each
// request costs more the more it has uploaded. Disabled, it knows nothing and every total
// comes from the database. Used under the database's lock.
class UsageCache
{
public:
    struct ItemTotals
    {
        qint64 files = 0;
        qint64 bytes = 0;
    };

    explicit UsageCache(bool enabled) : m_enabled(enabled) {}

    std::optional<qint64> account(qint64 accountId) const;
    std::optional<ItemTotals> item(const QString &itemId) const;
    // Totals just read from the database.
    void setAccount(qint64 accountId, qint64 bytes);
    void setItem(const QString &itemId, const ItemTotals &totals);
    // A file was inserted: the totals known of its account and item grow with it.
    void add(qint64 accountId, const QString &itemId, qint64 size);
    // The database no longer matches (a transaction failed): everything is read again.
    void clear();

private:
    bool m_enabled;
    std::unordered_map<qint64, qint64> m_accounts;
    QHash<QString, ItemTotals> m_items;
};
