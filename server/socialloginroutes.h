#pragma once

#include "httplibinclude.h"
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
    void install(httplib::Server &server);

    static constexpr int codeLifetimeSeconds = 300;

private:
    void showForm(const httplib::Request &request, httplib::Response &response);
    void signIn(const httplib::Request &request, httplib::Response &response,
                const httplib::ContentReader &reader);
    void replyForm(httplib::Response &response, int status, const QString &network,
                   const QString &continueUri, const QString &state, const QString &email,
                   const QString &error);
    void replyBadTarget(httplib::Response &response);

    ServiceContext &m_context;
};
