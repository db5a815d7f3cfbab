#pragma once

#include "httprouter.h"
#include "servicecontext.h"

class LoopbackTarget;

// Stand-ins for the social networks' sign-in pages: a local account signs in here and the
// browser goes back to the client's loopback listener with a one-time code.
//   GET  /connect/<network>?continue_uri=U[&state=S]   the sign-in form
//   POST /connect/<network>                            form fields email, password,
//                                                      continue_uri, state
//   success: 303 to http://localhost:PORT/?code=C[&state=S]
class SocialLoginRoutes
{
public:
    explicit SocialLoginRoutes(ServiceContext &context) : m_context(context) {}
    void install(HttpRouter &router);

    static constexpr int codeLifetimeSeconds = 300;

private:
    void showForm(const HttpRequest &request, HttpResponse &response);
    void signIn(const HttpRequest &request, HttpResponse &response, const ContentReader &reader);
    void replyForm(HttpResponse &response, int status, const QString &network,
                   const QString &continueUri, const QString &state, const QString &email,
                   const QString &error);
    void replyBadTarget(HttpResponse &response);

    ServiceContext &m_context;
};
