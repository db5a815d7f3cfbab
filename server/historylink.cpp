/*
 * Checks run cheapest first: plain decimal seconds, then the time window, then the digest
 * recomputed from token and seconds.
 */
#include "historylink.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <openssl/crypto.h>

QString HistoryLink::digestFor(const QString &token, const QString &seconds)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((token + seconds).toUtf8(), QCryptographicHash::Md5).toHex());
}

bool HistoryLink::isValid(const QString &token, const QString &digest, const QString &seconds,
                          qint64 now)
{
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,12}$"));
    if (!decimal.match(seconds).hasMatch())
        return false;
    const qint64 time = seconds.toLongLong();
    // With now at 10000, seconds from 9400 to 10060 pass.
    if (time < now - maxAgeSeconds || time > now + maxSkewSeconds)
        return false;
    const QByteArray expected = digestFor(token, seconds).toLatin1();
    const QByteArray given = digest.toLatin1();
    // Same length first, then a comparison whose time does not depend on where the bytes differ.
    return given.size() == expected.size() &&
           CRYPTO_memcmp(given.constData(), expected.constData(), given.size()) == 0;
}
