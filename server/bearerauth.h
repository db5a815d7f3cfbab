#pragma once

#include "accountstore.h"
#include "httplibinclude.h"

#include <optional>

// "Authorization: Bearer <token>" on every API request.
class BearerAuth
{
public:
    static QString tokenOf(const httplib::Request &request);
    static std::optional<Account> authenticate(const httplib::Request &request,
                                               AccountStore &accounts);
    // 401 with the challenge header.
    static void reject(httplib::Response &response);
};
