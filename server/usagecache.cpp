/*
 * Per-account bytes and per-item file and byte totals; a miss returns nullopt, so the caller reads
 * the database and stores the result with setAccount or setItem.
 */
#include "usagecache.h"

namespace {
// Past this many entries a table starts afresh rather than growing with every item ever seen.
const size_t maxEntries = 100000;
} // namespace

std::optional<qint64> UsageCache::account(qint64 accountId) const
{
    const auto found = m_accounts.find(accountId);
    if (found == m_accounts.end())
        return std::nullopt;
    return found->second;
}

std::optional<UsageCache::ItemTotals> UsageCache::item(const QString &itemId) const
{
    const auto found = m_items.constFind(itemId);
    if (found == m_items.constEnd())
        return std::nullopt;
    return *found;
}

void UsageCache::setAccount(qint64 accountId, qint64 bytes)
{
    if (!m_enabled)
        return;
    // A full table is emptied whole, not trimmed; the next lookups miss and read the database
    // again.
    if (m_accounts.size() >= maxEntries)
        m_accounts.clear();
    m_accounts[accountId] = bytes;
}

void UsageCache::setItem(const QString &itemId, const ItemTotals &totals)
{
    if (!m_enabled)
        return;
    if (size_t(m_items.size()) >= maxEntries)
        m_items.clear();
    m_items.insert(itemId, totals);
}

// Only entries already cached grow; unknown ones stay unknown, and a disabled cache never fills
// its tables, so this changes nothing then.
void UsageCache::add(qint64 accountId, const QString &itemId, qint64 size)
{
    const auto account = m_accounts.find(accountId);
    if (account != m_accounts.end())
        account->second += size;
    const auto item = m_items.find(itemId);
    if (item != m_items.end()) {
        item->files += 1;
        item->bytes += size;
    }
}

void UsageCache::clear()
{
    m_accounts.clear();
    m_items.clear();
}
