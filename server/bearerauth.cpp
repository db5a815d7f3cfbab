/*
 * Pulls the token out of a Bearer Authorization header, resolves it through the account store, and
 * writes a 401 challenge when it resolves to no account.
 */
#include "bearerauth.h"

#include "httpreply.h"

QString BearerAuth::tokenOf(const HttpRequest &request)
{
    const QString header = QString::fromStdString(request.header("Authorization"));
    const QString scheme = QStringLiteral("Bearer ");
    // The scheme is matched case-insensitively, so "bearer abc " yields "abc". A missing or other
    // header yields an empty token, which still goes to the store.
    if (!header.startsWith(scheme, Qt::CaseInsensitive))
        return QString();
    return header.mid(scheme.size()).trimmed();
}

std::optional<Account> BearerAuth::authenticate(const HttpRequest &request, AccountStore &accounts)
{
    return accounts.accountForToken(tokenOf(request));
}

bool BearerAuth::admit(const HttpRequest &request, HttpResponse &response, AccountStore &accounts)
{
    if (authenticate(request, accounts))
        return true;
    reject(response);
    return false;
}

void BearerAuth::reject(HttpResponse &response)
{
    response.setHeader("WWW-Authenticate", "Bearer realm=\"zelto\"");
    HttpReply::error(response, 401, "invalid_token");
}
