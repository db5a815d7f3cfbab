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
};
