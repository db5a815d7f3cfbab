#include "updateroutes.h"

#include "fileresponder.h"
#include "httpreply.h"
#include "updatecatalog.h"

void UpdateRoutes::install(HttpRouter &router)
{
    // The version route comes first: the package route would match its path too.
    router.get("/update/current_version_([a-z0-9_]+)",
               [this](const HttpRequest &request, HttpResponse &response) {
                   const QString platform = QString::fromStdString(request.matches[1].str());
                   HttpReply::xml(response, 200, m_context.updates.versionReply(platform));
               });
    router.get("/update/([^/]+)", [this](const HttpRequest &request, HttpResponse &response) {
        const std::optional<QString> path =
            m_context.updates.packagePath(QString::fromStdString(request.matches[1].str()));
        if (!path || !FileResponder::serve(response, *path,
                                           QString::fromStdString(request.matches[1].str())))
            HttpReply::text(response, 404, "No such package.\n");
    });
}
