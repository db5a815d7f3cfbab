#include "handoverencoder.h"

#include <cstdio>

namespace {

void appendJsonString(std::string &out, const std::string &text)
{
    out += '"';
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

} // namespace

std::string encodeHandOver(const std::string &folder, const std::vector<std::string> &arguments)
{
    std::string message = "{\"folder\":";
    appendJsonString(message, folder);
    message += ",\"arguments\":[";
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            message += ',';
        appendJsonString(message, arguments[i]);
    }
    message += "]}";
    return message;
}
