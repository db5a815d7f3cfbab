#pragma once

#include "httprouter.h"
#include "publiclinks.h"
#include "servicecontext.h"

struct UploadItem;

// What anybody with a link may see: the uploads (see PublicLinks for the addresses) and the
// web history page the client opens in the browser,
//   GET /login/<history code>/<md5 of code + seconds>/<seconds>
// which, when the digest matches, the time is recent and the one-time code is fresh, starts
// a browser session (a cookie) and redirects to
//   GET /history
// the list of the account's uploads. The bearer token never appears in an address.
class PublicRoutes
{
public:
    explicit PublicRoutes(ServiceContext &context);

    static constexpr int sessionSeconds = 3600;
    // Uploads on one page of the history (/history?page=N): a page costs the same however
    // many uploads the account has.
    static constexpr int historyPageSize = 50;
    static const char sessionCookie[];
    void install(HttpRouter &router);

private:
    void page(const HttpRequest &request, HttpResponse &response);
    void direct(const HttpRequest &request, HttpResponse &response);
    void folderFile(const HttpRequest &request, HttpResponse &response);
    // /s/<item>/image and /s/<item>/voice: the parts of an uploaded ".zia".
    void voicePart(const HttpRequest &request, HttpResponse &response);
    void historyLogin(const HttpRequest &request, HttpResponse &response);
    void history(const HttpRequest &request, HttpResponse &response);
    void replyHistoryRefused(HttpResponse &response);

    void replyFolder(HttpResponse &response, const UploadItem &item);
    void replyNotFound(HttpResponse &response);

    ServiceContext &m_context;
    PublicLinks m_links;
};
