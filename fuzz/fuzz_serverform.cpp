// The server's multipart form reader (logins, feedback). The input's first byte picks the
// block size the body arrives in; the rest is the body, sent under a fixed boundary.

#include "bufferedcontent.h"
#include "formreader.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t block = 1 + data[0] % 64;
    HttpRequest request;
    request.method = "POST";
    request.headers.emplace("Content-Type", "multipart/form-data; boundary=fuzzboundary");
    BufferedContent body(std::string(reinterpret_cast<const char *>(data + 1), size - 1), block);
    HttpResponse response;
    FormReader form(request, response, body, 64 * 1024);
    const BodyReader::Result result = form.read(4096);
    // A form that reads as complete has its parts within the limit; whatever the outcome, no
    // more names and values are kept than the limit and the bound on parts allow.
    if (result == BodyReader::Result::Complete &&
        form.value(QStringLiteral("password")).size() > 4096)
        __builtin_trap();
    if (form.keptBytes() > 4096 || form.partCount() > FormReader::maxParts + 1)
        __builtin_trap();
    return 0;
}
