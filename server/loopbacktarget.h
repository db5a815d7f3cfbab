#pragma once

#include <QString>
#include <QUrl>

// Where a social login sends the browser back to: the client's listener on this machine.
// The client opens the sign-in page with "continue_uri" set to the service's authorization
// address (…/oauth2/auth), whose "redirect_uri" item names the listener
// (http://localhost:PORT); any other continue_uri must itself be a loopback address. Anything that
// is not a loopback address is refused, so the page can never hand a code to another host.
class LoopbackTarget
{
public:
    static LoopbackTarget fromContinueUri(const QString &continueUri, const QString &state);

    bool isValid() const { return m_url.isValid(); }
    QUrl url() const { return m_url; }
    int port() const { return m_url.port(); }
    // The client's own state value, handed back untouched; may be empty.
    QString state() const { return m_state; }

    // The target with "code" and, when known, "state" added to its query.
    QUrl withCode(const QString &code) const;

    // http(s) to localhost, 127.0.0.0/8 or ::1 with an explicit port and no user name.
    static bool isLoopback(const QUrl &url);

private:
    QUrl m_url;
    QString m_state;
};
