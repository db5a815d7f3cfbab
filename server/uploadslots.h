#pragma once

#include <QString>

#include <map>
#include <memory>
#include <mutex>

// Places for uploads that stream their body, counted per client address and per account, so
// that one holder (many slow uploads from one account or one address) cannot take every
// upload worker from the others. Safe from any thread.
class UploadSlots
{
public:
    UploadSlots(int perAddress, int perAccount);

    // A place for an upload of `accountId` from `address`, held until the returned lease is
    // released; null when either already holds all of theirs.
    std::shared_ptr<void> acquire(const QString &address, qint64 accountId);

private:
    void release(const QString &address, qint64 accountId);

    int m_perAddress;
    int m_perAccount;
    std::mutex m_mutex;
    std::map<QString, int> m_byAddress;
    std::map<qint64, int> m_byAccount;
};
