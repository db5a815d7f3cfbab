#include "loginguard.h"

#include <QDateTime>

#include <algorithm>
#include <thread>

namespace {
int threadsFor(int given)
{
    // Leave at least one core for everything else.
    return given > 0 ? given : std::max(1, int(std::thread::hardware_concurrency()) - 1);
}
} // namespace

LoginGuard::LoginGuard(int perMinute, int hashingThreads, int checksPerMinute)
    : m_byAddress(perMinute, 60.0 / std::max(1, perMinute)),
      m_byAccount(std::max(1, perMinute / 2), 120.0 / std::max(1, perMinute)),
      m_checks(checksPerMinute, 60.0 / std::max(1, checksPerMinute)),
      m_hashing(threadsFor(hashingThreads), 4 * threadsFor(hashingThreads))
{
}

bool LoginGuard::admitCheck(const QString &address, int *retryAfter)
{
    return m_checks.take(address, QDateTime::currentMSecsSinceEpoch() / 1000.0, retryAfter);
}

bool LoginGuard::admit(const QString &address, const QString &account, int *retryAfter)
{
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    // Both buckets are charged, so spreading over accounts does not spare the address and
    // spreading over addresses does not spare the account.
    const bool addressOk = m_byAddress.take(address, now, retryAfter);
    int accountRetry = 0;
    const bool accountOk = m_byAccount.take(account.toLower(), now, &accountRetry);
    if (!accountOk && retryAfter)
        *retryAfter = std::max(addressOk ? 0 : *retryAfter, accountRetry);
    return addressOk && accountOk;
}
