#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

class Database;
class SharedRateBuckets;

// Token buckets by key (an address, an account): each key may spend `burst` attempts at
// once and earns one back every `refillSeconds`. Safe from any thread.
class RateLimiter
{
public:
    RateLimiter(int burst, double refillSeconds);
    ~RateLimiter();

    // From now on the buckets live in `database` under `name`, shared with every process that
    // uses it (the instances behind one balancer).
    void share(Database &database, const QString &name);

    // Spends one attempt of `key` at time `now` (seconds); false when none is left. Then
    // `retryAfter` (when given) says in how many seconds the next one comes.
    bool take(const QString &key, double now, int *retryAfter = nullptr);
    // Whether `key` has an attempt left at `now`, without spending it; `retryAfter` as above.
    bool has(const QString &key, double now, int *retryAfter = nullptr);
    // Whether `key` has all of its burst (has spent nothing lately).
    bool isFull(const QString &key, double now);

private:
    struct Bucket
    {
        double tokens = 0;
        double updated = 0;
    };
    void forgetFull(double now);
    double tokensOf(const QString &key, double now) const;

    int m_burst;
    double m_refillSeconds;
    std::mutex m_mutex;
    QHash<QString, Bucket> m_buckets;
    double m_lastSweep = 0;
    std::unique_ptr<SharedRateBuckets> m_shared;
};
