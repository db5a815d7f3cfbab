#include "bearerauth.h"

#include "httpreply.h"

QString BearerAuth::tokenOf(const httplib::Request &request)
{
    const QString header = QString::fromStdString(request.get_header_value("Authorization"));
    const QString scheme = QStringLiteral("Bearer ");
    if (!header.startsWith(scheme, Qt::CaseInsensitive))
        return QString();
    return header.mid(scheme.size()).trimmed();
}

std::optional<Account> BearerAuth::authenticate(const httplib::Request &request,
                                                AccountStore &accounts)
{
    return accounts.accountForToken(tokenOf(request));
}

void BearerAuth::reject(httplib::Response &response)
{
    response.set_header("WWW-Authenticate", "Bearer realm=\"zelto\"");
    HttpReply::error(response, 401, "invalid_token");
}
