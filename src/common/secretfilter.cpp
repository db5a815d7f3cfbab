/*
 * Holds named secret values in a process-wide table behind a mutex, and installs a Qt message
 * handler that masks them before passing each message on. setSecret keeps the table current, and
 * redact replaces each value and its percent-encoded form with asterisks. Filtering starts only
 * once install has run.
 */
#include "common/secretfilter.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

namespace {

// Shorter values would mask ordinary words and numbers.
constexpr int kMinimumSecretLength = 4;

QMutex &secretsLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, QString> &secrets()
{
    static QHash<QString, QString> values;
    return values;
}

QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void filteredHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    previousHandler()(type, context, SecretFilter::redact(message));
}

} // namespace

void SecretFilter::install()
{
    // Returns early once a previous handler is stored, so repeated calls do not chain the filter
    // onto itself.
    if (previousHandler())
        return;
    previousHandler() = qInstallMessageHandler(filteredHandler);
}

void SecretFilter::setSecret(const QString &name, const QString &value)
{
    QMutexLocker locker(&secretsLock());
    // Values shorter than four characters are dropped rather than masked, so an empty or short
    // value forgets the name.
    if (value.size() < kMinimumSecretLength)
        secrets().remove(name);
    else
        secrets().insert(name, value);
}

QString SecretFilter::redact(const QString &text)
{
    QMutexLocker locker(&secretsLock());
    QString result = text;
    for (const QString &secret : qAsConst(secrets())) {
        result.replace(secret, QStringLiteral("***"));
        // Addresses carry secrets percent-encoded.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        if (encoded != secret)
            result.replace(encoded, QStringLiteral("***"));
    }
    return result;
}
