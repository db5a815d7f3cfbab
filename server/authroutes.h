#pragma once

#include "httprouter.h"
#include "servicecontext.h"

// The account side: e-mail check, password login and registration, and the exchange of a
// social-login code for a token.
//   GET  /join/email/check.xml?email=E     XML <response><state>unknown|registered</state>
//   POST /oauth2/token                     multipart grant_type=password, username, password;
//                                          Authorization: Basic base64(client id:secret)
//   GET  /oauth2/token?grant_type=authorization_code&client_id&code&client_secret&redirect_uri
// Token replies are {"access_token":"T","token_type":"bearer"} with the token first: the
// client cuts the token out of the text between the first member and the first comma.
class AuthRoutes
{
public:
    explicit AuthRoutes(ServiceContext &context) : m_context(context) {}
    void install(HttpRouter &router);

    // A login form larger than this is refused.
    static constexpr qint64 formLimit = 64 * 1024;

private:
    void checkEmail(const HttpRequest &request, HttpResponse &response);
    void passwordGrant(const HttpRequest &request, HttpResponse &response,
                       const ContentReader &reader);
    void codeGrant(const HttpRequest &request, HttpResponse &response);

    bool isClient(const QString &id, const QString &secret) const;
    bool hasClientCredentials(const HttpRequest &request) const;
    // The gate of the token request: 401 without the client's Basic credentials.
    bool admitClient(const HttpRequest &request, HttpResponse &response) const;
    void replyToken(HttpResponse &response, qint64 accountId);

    ServiceContext &m_context;
};
