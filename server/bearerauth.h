#pragma once

#include "accountstore.h"
#include "httprequest.h"
#include "httpresponse.h"

#include <optional>

// "Authorization: Bearer <token>" on every API request.
class BearerAuth
{
public:
    static QString tokenOf(const HttpRequest &request);
    static std::optional<Account> authenticate(const HttpRequest &request, AccountStore &accounts);
    // 401 with the challenge header.
    static void reject(HttpResponse &response);
    // A route's gate: true with a valid token, else the 401 written to `response`.
    static bool admit(const HttpRequest &request, HttpResponse &response, AccountStore &accounts);
};
