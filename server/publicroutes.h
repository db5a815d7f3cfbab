#pragma once

#include "httprouter.h"
#include "publiclinks.h"
#include "servicecontext.h"

struct UploadItem;

// What anybody with a link may see: the uploads (see PublicLinks for the addresses) and the
// web history page the client opens in the browser,
//   GET /login/<token>/<md5 of token + seconds>/<seconds>
// which lists the account's uploads when the digest matches and the time is recent (403
// otherwise).
class PublicRoutes
{
public:
    explicit PublicRoutes(ServiceContext &context);
    void install(HttpRouter &router);

private:
    void page(const HttpRequest &request, HttpResponse &response);
    void direct(const HttpRequest &request, HttpResponse &response);
    void folderFile(const HttpRequest &request, HttpResponse &response);
    void history(const HttpRequest &request, HttpResponse &response);

    void replyFolder(HttpResponse &response, const UploadItem &item);
    void replyNotFound(HttpResponse &response);

    ServiceContext &m_context;
    PublicLinks m_links;
};
