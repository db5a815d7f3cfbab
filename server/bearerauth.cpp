#include "bearerauth.h"

#include "httpreply.h"

QString BearerAuth::tokenOf(const HttpRequest &request)
{
    const QString header = QString::fromStdString(request.header("Authorization"));
    const QString scheme = QStringLiteral("Bearer ");
    if (!header.startsWith(scheme, Qt::CaseInsensitive))
        return QString();
    return header.mid(scheme.size()).trimmed();
}

std::optional<Account> BearerAuth::authenticate(const HttpRequest &request, AccountStore &accounts)
{
    return accounts.accountForToken(tokenOf(request));
}

void BearerAuth::reject(HttpResponse &response)
{
    response.setHeader("WWW-Authenticate", "Bearer realm=\"zelto\"");
    HttpReply::error(response, 401, "invalid_token");
}
