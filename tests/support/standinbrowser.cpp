/*
 * Fetches the authorisation address without following redirects, reads its Location header and
 * visits the loopback listener named there, appending each listener answer's status and body to
 * the public lists. With wrongStateFirst set, three listener requests run as a chain: the right
 * state on /favicon.ico, then the real path with a forged state, then the unchanged redirect. The
 * lists therefore fill in that order.
 */
#include "support/standinbrowser.h"

#include "common/tlstrust.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

void StandInBrowser::open(const QUrl &url)
{
    opened << url;
    QNetworkRequest request(url);
    request.setSslConfiguration(TlsTrust::sslConfiguration());
    // Manual redirects keep the reply on the page's own answer, so its Location header can be read
    // and sent to the listener by hand.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
        // Without a usable Location header nothing reaches the listener, and the lists stay empty.
        if (!location.isValid() || location.isEmpty())
            return;
        if (!wrongStateFirst) {
            visitListener(location, false, QUrl());
            return;
        }
        QUrl forged = location;
        QUrlQuery query(forged);
        // Removing every state item before adding one leaves exactly one state. For example,
        // ?code=c&state=s becomes ?code=c&state=forged.
        query.removeAllQueryItems(QStringLiteral("state"));
        query.addQueryItem(QStringLiteral("state"), QStringLiteral("forged"));
        forged.setQuery(query);
        // The right state on another path does not count either.
        QUrl otherPath = location;
        otherPath.setPath(QStringLiteral("/favicon.ico"));
        QNetworkReply *first = m_manager.get(QNetworkRequest(otherPath));
        connect(first, &QNetworkReply::finished, this, [this, first, forged, location] {
            first->deleteLater();
            listenerStatus << first->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            listenerBody << first->readAll();
            visitListener(forged, true, location);
        });
    });
}

void StandInBrowser::visitListener(const QUrl &url, bool thenReal, const QUrl &real)
{
    QNetworkReply *reply = m_manager.get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply, thenReal, real] {
        reply->deleteLater();
        listenerStatus << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        listenerBody << reply->readAll();
        // thenReal chains one more request, so the real address is asked only after the forged one
        // has answered.
        if (thenReal)
            visitListener(real, false, QUrl());
    });
}
