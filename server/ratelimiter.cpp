/*
 * Token buckets by key, kept either in a hash guarded by a mutex or, after share(), in
 * SharedRateBuckets, which then answers every call. Tokens do not tick in the background: each
 * read adds (now - updated) / refillSeconds, capped at burst. take() spends a token, while has()
 * and isFull() only look. In memory, a key with no bucket counts as full, so a sweep at most once
 * a minute drops buckets that have refilled.
 */
#include "ratelimiter.h"

#include "sharedratebuckets.h"

#include <algorithm>
#include <cmath>

namespace {
// The table is swept of refilled buckets at most this often, so it stays as large as the
// set of keys active lately.
const double sweepSeconds = 60;
} // namespace

// A burst below 1 still allows one attempt, and the refill time never reaches zero in the
// divisions below.
RateLimiter::RateLimiter(int burst, double refillSeconds)
    : m_burst(std::max(1, burst)), m_refillSeconds(std::max(0.001, refillSeconds))
{
}

RateLimiter::~RateLimiter() = default;

void RateLimiter::share(Database &database, const QString &name)
{
    // The in-memory buckets are kept but no longer consulted, since every method checks m_shared
    // first.
    m_shared = std::make_unique<SharedRateBuckets>(database, name, m_burst, m_refillSeconds);
}

bool RateLimiter::take(const QString &key, double now, int *retryAfter)
{
    if (m_shared) {
        bool spent = false;
        const double tokens = m_shared->tokens(key, now, true, &spent);
        if (!spent && retryAfter)
            *retryAfter = int(std::ceil((1 - tokens) * m_refillSeconds));
        return spent;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (now - m_lastSweep > sweepSeconds)
        forgetFull(now);
    auto found = m_buckets.find(key);
    if (found == m_buckets.end())
        found = m_buckets.insert(key, Bucket{double(m_burst), now});
    Bucket &bucket = found.value();
    bucket.tokens =
        std::min(double(m_burst), bucket.tokens + (now - bucket.updated) / m_refillSeconds);
    bucket.updated = now;
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return true;
    }
    // Burst 5, refill 10 s, 0.4 tokens left: retryAfter is ceil(0.6 * 10) = 6 seconds.
    if (retryAfter)
        *retryAfter = int(std::ceil((1 - bucket.tokens) * m_refillSeconds));
    return false;
}

double RateLimiter::tokensOf(const QString &key, double now) const
{
    // The caller holds m_mutex.
    const auto found = m_buckets.constFind(key);
    if (found == m_buckets.constEnd())
        return m_burst;
    return std::min(double(m_burst), found->tokens + (now - found->updated) / m_refillSeconds);
}

bool RateLimiter::has(const QString &key, double now, int *retryAfter)
{
    // The lock is taken only for the in-memory path; the shared store is asked without it.
    std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
    if (!m_shared)
        lock.lock();
    const double tokens = m_shared ? m_shared->tokens(key, now, false) : tokensOf(key, now);
    if (tokens >= 1)
        return true;
    if (retryAfter)
        *retryAfter = int(std::ceil((1 - tokens) * m_refillSeconds));
    return false;
}

bool RateLimiter::isFull(const QString &key, double now)
{
    if (m_shared)
        return m_shared->tokens(key, now, false) >= m_burst;
    std::lock_guard<std::mutex> lock(m_mutex);
    return tokensOf(key, now) >= m_burst;
}

void RateLimiter::forgetFull(double now)
{
    m_lastSweep = now;
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        // A bucket that would be back at burst is erased; recreating it full on the next use gives
        // the same answer.
        if (it->tokens + (now - it->updated) / m_refillSeconds >= m_burst)
            it = m_buckets.erase(it);
        else
            ++it;
    }
}
