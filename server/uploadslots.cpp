#include "uploadslots.h"

UploadSlots::UploadSlots(int perAddress, int perAccount)
    : m_perAddress(perAddress), m_perAccount(perAccount)
{
}

std::shared_ptr<void> UploadSlots::acquire(const QString &address, qint64 accountId)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int &byAddress = m_byAddress[address];
        int &byAccount = m_byAccount[accountId];
        if (byAddress >= m_perAddress || byAccount >= m_perAccount) {
            if (byAddress == 0)
                m_byAddress.erase(address);
            if (byAccount == 0)
                m_byAccount.erase(accountId);
            return nullptr;
        }
        ++byAddress;
        ++byAccount;
    }
    // The lease gives its place back when the last holder of the request lets go of it. It
    // points at the slots (never deleted through it) so that it tests true.
    return std::shared_ptr<void>(
        this, [this, address, accountId](void *) { release(address, accountId); });
}

void UploadSlots::release(const QString &address, qint64 accountId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_byAddress[address] <= 0)
        m_byAddress.erase(address);
    if (--m_byAccount[accountId] <= 0)
        m_byAccount.erase(accountId);
}
