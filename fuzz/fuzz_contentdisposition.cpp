// Content-Disposition as the server reads it: the upload's file name, a parameter, and the
// header written back when the file is served.

#include "contentdisposition.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string header(reinterpret_cast<const char *>(data), size);
    const QString name = ContentDisposition::sanitize(ContentDisposition::fileName(header));
    ContentDisposition::parameter(header, "name");
    // A stored name is never empty, never a path, never holds NUL or bidirectional controls.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QChar(0)) ||
        name.contains(QChar(0x202e)) || name.size() > 255)
        __builtin_trap();
    const std::string served = ContentDisposition::forDownload(name, false);
    if (served.find('\r') != std::string::npos || served.find('\n') != std::string::npos)
        __builtin_trap();
    return 0;
}
