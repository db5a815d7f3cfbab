// The server's body reader (uploads, upload init) on plain and multipart bodies. The input is
// "<content type>\n<body>"; the first byte picks the block size.

#include "bodyreader.h"
#include "bufferedcontent.h"

#include <QBuffer>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t block = 1 + data[0] % 64;
    const std::string input(reinterpret_cast<const char *>(data + 1), size - 1);
    const size_t newline = input.find('\n');
    HttpRequest request;
    request.method = "PUT";
    if (newline != std::string::npos)
        request.headers.emplace("Content-Type", input.substr(0, newline));
    BufferedContent body(newline == std::string::npos ? input : input.substr(newline + 1), block);
    HttpResponse response;

    QByteArray stored;
    QBuffer device(&stored);
    device.open(QIODevice::WriteOnly);
    qint64 written = 0;
    const BodyReader::Result result =
        BodyReader(request, response, body, 32 * 1024).readInto(&device, 1024, &written);
    if (result == BodyReader::Result::Complete && (written > 1024 || written != stored.size()))
        __builtin_trap();
    return 0;
}
