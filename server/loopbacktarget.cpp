#include "loopbacktarget.h"

#include "hostaddress.h"

#include <QUrlQuery>

bool LoopbackTarget::isLoopback(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || !url.userInfo().isEmpty() || url.port() <= 0)
        return false;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    return HostAddress::isLoopback(host);
}

LoopbackTarget LoopbackTarget::fromContinueUri(const QString &continueUri, const QString &state)
{
    LoopbackTarget target;
    const QUrl outer(continueUri, QUrl::StrictMode);
    QUrl candidate = outer;
    QString innerState;
    // The service's own authorization address (under whatever prefix the public URL has):
    // the listener is its redirect_uri. This is checked first because a server running on
    // loopback would otherwise pass as the target itself.
    if (outer.path().endsWith(QLatin1String("/oauth2/auth"))) {
        const QUrlQuery query(outer);
        if (!query.hasQueryItem(QStringLiteral("redirect_uri")))
            return target;
        candidate = QUrl(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
                         QUrl::StrictMode);
        innerState = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    }
    if (!isLoopback(candidate))
        return target;
    candidate.setFragment(QString());
    if (candidate.path().isEmpty())
        candidate.setPath(QStringLiteral("/"));
    target.m_url = candidate;
    target.m_state = state.isEmpty() ? innerState : state;
    return target;
}

QUrl LoopbackTarget::withCode(const QString &code) const
{
    QUrl url = m_url;
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("code"));
    // A state the client put into the listener address itself stays where it is.
    if (!m_state.isEmpty())
        query.removeAllQueryItems(QStringLiteral("state"));
    // Encoded by hand: QUrlQuery keeps "+", "&" and "=" inside values as they are.
    QString text = query.query(QUrl::FullyEncoded);
    const auto add = [&text](const char *name, const QString &value) {
        if (!text.isEmpty())
            text += QLatin1Char('&');
        text += QLatin1String(name) + QLatin1Char('=') +
                QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    add("code", code);
    if (!m_state.isEmpty())
        add("state", m_state);
    url.setQuery(text, QUrl::StrictMode);
    return url;
}
