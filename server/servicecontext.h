#pragma once

#include <QString>

class AccountStore;
class LoginGuard;
class TicketStore;
class UpdateCatalog;
class UploadStore;

// What the routes share: the stores and the few settings that shape replies.
struct ServiceContext
{
    AccountStore &accounts;
    UploadStore &uploads;
    TicketStore &tickets;
    UpdateCatalog &updates;
    LoginGuard &logins;
    // The base of every link handed out, without a trailing slash.
    QString publicUrl;
    // The OAuth client the desktop program identifies itself as.
    QString clientId;
    QString clientSecret;
    // No request body may be larger than this.
    qint64 serverLimit = 0;
    // Uploads streaming at once from one address, and for one account.
    int uploadsPerAddress = 8;
    int uploadsPerAccount = 4;

    // What a route that reads at most `routeLimit` may read under the server's limit.
    qint64 bodyLimit(qint64 routeLimit) const
    {
        return routeLimit < serverLimit ? routeLimit : serverLimit;
    }
};
