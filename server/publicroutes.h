#pragma once

#include "httplibinclude.h"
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
    void install(httplib::Server &server);

private:
    void page(const httplib::Request &request, httplib::Response &response);
    void direct(const httplib::Request &request, httplib::Response &response);
    void folderFile(const httplib::Request &request, httplib::Response &response);
    void history(const httplib::Request &request, httplib::Response &response);

    void replyFolder(httplib::Response &response, const UploadItem &item);
    void replyNotFound(httplib::Response &response);

    ServiceContext &m_context;
    PublicLinks m_links;
};
