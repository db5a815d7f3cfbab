// The server's route matcher on any path: the routes of the service, a method picked by the
// first byte, the rest the path. A match must capture whole, non-empty segments, and no path
// (however long) may make the matcher recurse or backtrack.

#include "bufferedcontent.h"
#include "httprouter.h"

#include <cstdint>
#include <string>

namespace {
const HttpRouter &router()
{
    static const HttpRouter routes = [] {
        HttpRouter r;
        const auto get = [](const HttpRequest &, HttpResponse &response) { response.status = 200; };
        const auto post = [](const HttpRequest &, HttpResponse &response, const ContentReader &) {
            response.status = 200;
        };
        for (const char *pattern :
             {"/join/email/check.xml", "/oauth2/token", "/drive/v1/about", "/drive/v1/files/*",
              "/s/*", "/d/*", "/d/*/*", "/login/*/*/*", "/history", "/ping", "/update/*",
              "/connect/{facebook|vkontakte|twitter|odnoklassniki}"})
            r.get(pattern, get);
        for (const char *pattern : {"/oauth2/token", "/drive/v1/files", "/drive/v1/history_code",
                                    "/upload/drive/v1/files", "/support/tickets/?",
                                    "/connect/{facebook|vkontakte|twitter|odnoklassniki}"})
            r.post(pattern, post);
        r.put("/upload/drive/v1/files/*", post);
        return r;
    }();
    return routes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const methods[] = {"GET", "HEAD", "POST", "PUT", "DELETE"};
    HttpRequest request;
    request.method = methods[data[0] % 5];
    request.path.assign(reinterpret_cast<const char *>(data + 1), size - 1);
    HttpResponse response;
    const BufferedContent body("");
    const bool routed = router().dispatch(request, response, body);
    if (routed != (response.status == 200))
        __builtin_trap();
    if (routed) {
        if (request.matches.empty() || request.matches[0] != request.path)
            __builtin_trap();
        for (size_t i = 1; i < request.matches.size(); ++i) {
            const std::string &capture = request.matches[i];
            if (capture.empty() || capture.find('/') != std::string::npos ||
                request.path.find(capture) == std::string::npos)
                __builtin_trap();
        }
    }
    return 0;
}
