/*
 * Serves the update host from one wildcard GET route. A name of the form
 * current_version_<platform> gets the catalog's XML version reply. Any other name is looked up
 * through UpdateCatalog::packagePath and sent by FileResponder, with a 404 when no release names
 * it or the file cannot be served.
 */
#include "updateroutes.h"

#include "fileresponder.h"
#include "httpreply.h"
#include "updatecatalog.h"

namespace {
const char versionPrefix[] = "current_version_";

// "current_version_<platform>" with a platform of lower-case letters, digits and '_'.
bool isVersionName(const std::string &name)
{
    // sizeof counts the terminating NUL, so the prefix is 16 characters.
    const size_t prefix = sizeof versionPrefix - 1;
    // A bare "current_version_" is not a version name. No length limit applies here; a platform
    // over 32 characters passes this check but gets error 1 from the catalog.
    if (name.size() <= prefix || name.compare(0, prefix, versionPrefix) != 0)
        return false;
    for (size_t i = prefix; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}
} // namespace

void UpdateRoutes::install(HttpRouter &router)
{
    // One route for both: the version check, and any other name a package.
    router.get("/update/*", [this](const HttpRequest &request, HttpResponse &response) {
        const std::string &name = request.matches[1];
        if (isVersionName(name)) {
            const QString platform = QString::fromStdString(name.substr(sizeof versionPrefix - 1));
            HttpReply::xml(response, 200, m_context.updates.versionReply(platform));
            return;
        }
        const std::optional<QString> path =
            m_context.updates.packagePath(QString::fromStdString(name));
        if (!path || !FileResponder::serve(response, *path, QString::fromStdString(name)))
            HttpReply::text(response, 404, "No such package.\n");
    });
}
