/*
 * Header names compare without case through CaseLess, so the multimap lookups behind header() and
 * hasHeader() find "content-type" as "Content-Type"; a missing header or param reads as an empty
 * string.
 */
#include "httprequest.h"

#include <strings.h>

bool HttpRequest::CaseLess::operator()(const std::string &a, const std::string &b) const
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string HttpRequest::header(const char *name) const
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

std::string HttpRequest::param(const char *name) const
{
    const auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

bool HttpRequest::isMultipartFormData() const
{
    const std::string type = header("Content-Type");
    // 19 is the length of "multipart/form-data"; matching only the prefix lets "; boundary=..."
    // follow.
    return strncasecmp(type.c_str(), "multipart/form-data", 19) == 0;
}

qint64 HttpRequest::contentLength() const
{
    if (!hasHeader("Content-Length"))
        return -1;
    const std::string text = header("Content-Length");
    // At most 18 digits keeps stoll from overflowing; "", "+5" or "1 0" give -1.
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(text);
}

bool HttpRequest::isChunked() const
{
    return hasHeader("Transfer-Encoding");
}
