/*
 * Writes the hand-over JSON by hand, escaping each string as it is appended, and checks strings
 * for well-formed UTF-8. encodeHandOver does not validate its input itself, so arguments that fail
 * isValidUtf8 must be left out before encoding.
 */
#include "handoverencoder.h"

#include <cstdio>

namespace {

void appendJsonString(std::string &out, const std::string &text)
{
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Qt's JSON reader drops a raw U+FEFF at the start of a string as a byte-order mark;
        // escaped, it stays part of the name.
        if (text.compare(i, 3, "\xEF\xBB\xBF") == 0) {
            out += "\\ufeff";
            i += 2;
        } else if (c == '"' || c == '\\') {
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

bool isValidUtf8(const std::string &text)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        // Narrowing the second byte's range rejects forms the lead alone cannot: E0 80 80 fails
        // because 0x80 is below 0xa0.
        unsigned char low = 0x80; // the bounds of the second byte
        unsigned char high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0)
                low = 0xa0; // overlong
            else if (lead == 0xed)
                high = 0x9f; // surrogates
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0)
                low = 0x90; // overlong
            else if (lead == 0xf4)
                high = 0x8f; // above U+10FFFF
        } else {
            // Continuation bytes 0x80 to 0xbf as a lead, the overlong leads 0xc0 and 0xc1, and
            // 0xf5 and above never start a sequence.
            return false;
        }
        // The length check comes first, so a truncated sequence at the end is rejected before its
        // missing bytes are read.
        if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf)
                return false;
        i += length;
    }
    return true;
}
