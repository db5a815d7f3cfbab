#pragma once

#include <QString>

class Database;

// RateLimiter's token buckets kept in the database, so that instances of the service behind
// one balancer share them: an address or account gets its rate once, not once per instance.
// Each bucket is read and written under its row lock; keys (addresses, e-mails) are stored
// hashed, after the limiter's name.
class SharedRateBuckets
{
public:
    SharedRateBuckets(Database &database, const QString &name, int burst, double refillSeconds);

    // The tokens of `key` at `now` (seconds), before spending; with `spend`, one is spent when
    // there is one (then `spent` is true). A database failure admits (returns the burst): a
    // broken database stops requests elsewhere anyway.
    double tokens(const QString &key, double now, bool spend, bool *spent = nullptr);

private:
    void forgetFull(qint64 nowMs);

    Database &m_database;
    QString m_name;
    int m_burst;
    double m_refillSeconds;
    qint64 m_lastSweepMs = 0;
};
