/*
 * Four rate limiters and one hashing gate, all sized from the constructor's arguments; share()
 * attaches each limiter to the database under its own name. Times are seconds since the epoch as a
 * double, and account keys are lower-cased, so "Bob" and "bob" count as one account.
 */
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

// max(1, ...) keeps the divisions finite for a rate of 0; perMinute 10 gives (10, 6.0), (5, 12.0)
// and (1, 12.0).
LoginGuard::LoginGuard(int perMinute, int hashingThreads, int checksPerMinute)
    : m_byAddress(perMinute, 60.0 / std::max(1, perMinute)),
      m_accountFailures(std::max(1, perMinute / 2), 120.0 / std::max(1, perMinute)),
      m_addressFailures(1, 120.0 / std::max(1, perMinute)),
      m_checks(checksPerMinute, 60.0 / std::max(1, checksPerMinute)),
      m_hashing(threadsFor(hashingThreads), 4 * threadsFor(hashingThreads))
{
}

void LoginGuard::share(Database &database)
{
    m_byAddress.share(database, QStringLiteral("login-address"));
    m_accountFailures.share(database, QStringLiteral("login-account-failures"));
    m_addressFailures.share(database, QStringLiteral("login-address-failures"));
    m_checks.share(database, QStringLiteral("email-check"));
}

bool LoginGuard::admitCheck(const QString &address, int *retryAfter)
{
    return m_checks.take(address, QDateTime::currentMSecsSinceEpoch() / 1000.0, retryAfter);
}

bool LoginGuard::admit(const QString &address, const QString &account, int *retryAfter)
{
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    // The address limit is taken first, so every attempt counts against it, whatever the later
    // checks decide.
    if (!m_byAddress.take(address, now, retryAfter))
        return false;
    const QString key = account.toLower();
    int accountRetry = 0;
    if (m_accountFailures.has(key, now, &accountRetry) || m_addressFailures.isFull(address, now))
        return true;
    if (retryAfter)
        *retryAfter = accountRetry;
    return false;
}

void LoginGuard::failed(const QString &address, const QString &account)
{
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    m_accountFailures.take(account.toLower(), now);
    m_addressFailures.take(address, now);
}
