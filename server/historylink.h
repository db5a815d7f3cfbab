#pragma once

#include <QString>

// The client opens its upload history in the browser as
//   /login/<one-time code>/<md5(code + seconds) in lower-case hex>/<seconds since the epoch>
// The digest proves the link was made for this moment, and the moment must be recent, so an
// old link found in a browser history or a proxy log no longer opens the page.
class HistoryLink
{
public:
    // Past links older than this are refused; links from the future only within the skew.
    static constexpr qint64 maxAgeSeconds = 600;
    static constexpr qint64 maxSkewSeconds = 60;

    static bool isValid(const QString &token, const QString &digest, const QString &seconds,
                        qint64 now);
    static QString digestFor(const QString &token, const QString &seconds);
};
