/*
 * Writes timestamped lines to standard error under one mutex, so lines from concurrent threads are
 * never mixed. request() charges each refused response (status 400 or above) against a token
 * bucket that refills at refusedPerSecond up to refusedBurst. A refused request that finds no
 * token is only counted, and that count is written just before the next line that is logged.
 * Request paths reach a line only through loggablePath.
 */
#include "accesslog.h"

#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {
// Guards both the refused budget below and every write to stderr.
std::mutex logMutex;

// The budget of refused-request lines, shared by all threads (under logMutex).
struct RefusedBudget
{
    double tokens = AccessLog::refusedBurst;
    // Zero at start, so the first refill spans the whole epoch and is capped at refusedBurst.
    qint64 updatedMs = 0;
    qint64 skipped = 0;
} refused;
} // namespace

QString AccessLog::loggablePath(const std::string &path)
{
    const bool cut = path.size() > size_t(maxPathLength);
    QString text = QString::fromUtf8(path.data(), int(cut ? maxPathLength : path.size()));
    if (text.startsWith(QLatin1String("/login/")))
        return QStringLiteral("/login/***");
    if (cut && !text.isEmpty() && text.at(text.size() - 1).isHighSurrogate())
        text.chop(1);
    QString safe;
    for (const QChar c : qAsConst(text)) {
        // Control characters, CR and LF among them, become \xNN (a newline becomes \x0a), so a
        // path cannot start a forged log line.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            safe += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            safe += c;
    }
    // Example: a 500-byte path logs its first 200 bytes followed by "... (500 bytes)".
    if (cut)
        safe += QStringLiteral("... (%1 bytes)").arg(path.size());
    return safe;
}

void AccessLog::write(const QString &line)
{
    const QByteArray text =
        (QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ') + line).toUtf8();
    std::lock_guard<std::mutex> lock(logMutex);
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

void AccessLog::request(const HttpRequest &request, const HttpResponse &response)
{
    qint64 skipped = 0;
    {
        std::lock_guard<std::mutex> lock(logMutex);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Example: 0.5 tokens and 150 ms since the last call give 0.5 + 0.15 * 10 = 2 tokens,
        // never more than refusedBurst.
        refused.tokens =
            std::min(double(refusedBurst),
                     refused.tokens + (now - refused.updatedMs) / 1000.0 * refusedPerSecond);
        refused.updatedMs = now;
        if (response.status >= 400) {
            if (refused.tokens < 1) {
                ++refused.skipped;
                return;
            }
            refused.tokens -= 1;
        }
        // Takes the pending count and leaves zero under the lock, so each skipped request is
        // reported once.
        std::swap(skipped, refused.skipped);
    }
    if (skipped > 0)
        write(QStringLiteral("%1 refused requests not logged").arg(skipped));
    // The last column is the provider's length when content is streamed (content present, body
    // empty), otherwise the body's size.
    write(QStringLiteral("%1 %2 %3 %4 %5")
              .arg(QString::fromStdString(request.remoteAddress),
                   QString::fromStdString(request.method), loggablePath(request.path),
                   QString::number(response.status),
                   QString::number(response.hasContent() && response.body.empty()
                                       ? response.providerLength()
                                       : qint64(response.body.size()))));
}

void AccessLog::event(const QString &text)
{
    write(text);
}
