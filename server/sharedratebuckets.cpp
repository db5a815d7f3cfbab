/*
 * Keeps token buckets in the rate_buckets table and reads or spends them for one limiter name.
 * tokens() hashes the key under that name and takes the database lock, sweeping full buckets at
 * most once per sweepMs. Inside one transaction it inserts a full bucket if none exists, then
 * reads it under a row lock and refills it by the time elapsed. It writes the row back only when a
 * token is spent. m_lastSweepMs, shared by tokens() and forgetFull(), paces the sweeps per
 * instance.
 */
#include "sharedratebuckets.h"

#include "database.h"
#include "databasetransaction.h"
#include "sqlstatement.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>

namespace {
// Tokens are stored in thousandths, times in milliseconds: whole numbers on both back ends.
const double scale = 1000;
// Sweep interval in milliseconds, measured against the `now` callers pass, not a clock of its own.
const qint64 sweepMs = 60000;
} // namespace

SharedRateBuckets::SharedRateBuckets(Database &database, const QString &name, int burst,
                                     double refillSeconds)
    : m_database(database), m_name(name), m_burst(burst), m_refillSeconds(refillSeconds)
{
}

double SharedRateBuckets::tokens(const QString &key, double now, bool spend, bool *spent)
{
    if (spent)
        *spent = false;
    // Seconds become whole milliseconds, truncated.
    const qint64 nowMs = qint64(now * 1000);
    // The name followed by a colon prefixes 64 hex digits, which lets forgetFull select this
    // limiter's rows by prefix.
    const QString bucket =
        m_name + QLatin1Char(':') +
        QString::fromLatin1(
            QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
    auto lock = m_database.lock();
    // m_lastSweepMs starts at 0, so the first call always sweeps.
    if (nowMs - m_lastSweepMs > sweepMs)
        forgetFull(nowMs);
    DatabaseTransaction transaction(m_database);
    // A new key starts full: with burst 5 it gets 5000 thousandths, stamped now. An existing row
    // is left as it is.
    SqlStatement create(m_database, "INSERT INTO rate_buckets (bucket, tokens, updated) "
                                    "VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING");
    create.bind(1, bucket).bind(2, qint64(m_burst * scale)).bind(3, nowMs);
    const QByteArray select = QByteArray("SELECT tokens, updated FROM rate_buckets "
                                         "WHERE bucket = ?1") +
                              m_database.rowLockSuffix();
    SqlStatement read(m_database, select.constData());
    read.bind(1, bucket);
    // On any failure the transaction is not committed and the caller is admitted.
    if (!create.exec() || !read.next())
        return m_burst;
    const double stored = read.integer(0) / scale;
    // Clamped at zero, so a row stamped later than `now` adds no tokens.
    const double elapsed = std::max(0.0, (nowMs - read.integer(1)) / 1000.0);
    // Stored 2000 and stamped 3000 ms ago with refillSeconds 1.5 gives 2 + 3/1.5 = 4, capped at
    // the burst.
    double available = std::min(double(m_burst), stored + elapsed / m_refillSeconds);
    const double before = available;
    // Without a spend the row is not rewritten, so the refill keeps counting from the old stamp.
    if (spend && available >= 1) {
        available -= 1;
        SqlStatement update(m_database,
                            "UPDATE rate_buckets SET tokens = ?2, updated = ?3 WHERE bucket = ?1");
        // Rounding down keeps fractions of a thousandth from ever adding tokens.
        update.bind(1, bucket).bind(2, qint64(std::floor(available * scale))).bind(3, nowMs);
        // `spent` turns true only after both the update and the commit succeed.
        if (update.exec() && transaction.commit() && spent)
            *spent = true;
    } else {
        transaction.commit();
    }
    return before;
}

void SharedRateBuckets::forgetFull(qint64 nowMs)
{
    // A bucket untouched for as long as it takes to refill completely is full: it says
    // nothing a new one would not, and any instance may drop it.
    m_lastSweepMs = nowMs;
    SqlStatement sweep(m_database,
                       "DELETE FROM rate_buckets WHERE bucket LIKE ?1 AND updated < ?2");
    sweep.bind(1, m_name + QStringLiteral(":%"));
    // With burst 5 and refillSeconds 2 the cutoff is now minus 10000 ms. The sweep's result is not
    // checked.
    sweep.bind(2, nowMs - qint64(std::ceil(m_burst * m_refillSeconds * 1000)));
    sweep.exec();
}
