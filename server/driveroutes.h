#pragma once

#include "httprouter.h"
#include "publiclinks.h"
#include "servicecontext.h"
#include "uploadslots.h"

#include <QJsonObject>

struct Account;
struct UploadItem;

// The API of the account and its uploads; every request carries the bearer token.
//   GET  /drive/v1/about                         account information (JSON)
//   POST /drive/v1/files?fields=...[&direct=1]   upload init: body empty, or a JSON object
//                                                with "description" and "mimeType" strings
//   GET  /drive/v1/files/<id>                    the item (its selfLink)
//   PUT  /upload/drive/v1/files/<id>?fields=id   the content of a single-file item
//   POST /upload/drive/v1/files?fields=id&parent=<id>   one file of a folder item
//   POST /drive/v1/history_code                  a one-time code for the web history:
//                                                {"code":"<hex>","expires_in":60}
// "fields" picks the members of a reply, as the client asks for them.
class DriveRoutes
{
public:
    explicit DriveRoutes(ServiceContext &context);
    void install(HttpRouter &router);

    static constexpr qint64 initLimit = 64 * 1024;
    static constexpr int maxDescriptionLength = 4096;
    static const char folderMimeType[];

    static QJsonObject selectFields(const QJsonObject &all, const std::string &fields);

private:
    void about(const HttpRequest &request, HttpResponse &response);
    void init(const HttpRequest &request, HttpResponse &response, const ContentReader &reader);
    void describe(const HttpRequest &request, HttpResponse &response);
    void historyCode(const HttpRequest &request, HttpResponse &response,
                     const ContentReader &reader);
    void receive(const HttpRequest &request, HttpResponse &response, const ContentReader &reader,
                 const QString &itemId, bool single);

    bool admitUpload(HttpRequest &request, HttpResponse &response);

    ServiceContext &m_context;
    PublicLinks m_links;
    UploadSlots m_slots;
};
