/*
 * Headers keep their order in a vector, and names compare without case; setHeader replaces the
 * first match in place rather than adding a second. The body is either the string or the provider:
 * setting one clears the other, so hasContent reflects the last one set.
 */
#include "httpresponse.h"

#include <strings.h>

void HttpResponse::setHeader(const std::string &name, const std::string &value)
{
    for (auto &header : m_headers) {
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0) {
            header.second = value;
            return;
        }
    }
    m_headers.emplace_back(name, value);
}

bool HttpResponse::hasHeader(const char *name) const
{
    for (const auto &header : m_headers) {
        if (strcasecmp(header.first.c_str(), name) == 0)
            return true;
    }
    return false;
}

std::string HttpResponse::header(const char *name) const
{
    for (const auto &header : m_headers) {
        if (strcasecmp(header.first.c_str(), name) == 0)
            return header.second;
    }
    return std::string();
}

void HttpResponse::setContent(const std::string &content, const char *type)
{
    body = content;
    m_provider = nullptr;
    setHeader("Content-Type", type);
}

void HttpResponse::setContentProvider(qint64 length, const std::string &type,
                                      ContentProvider provider)
{
    body.clear();
    m_providerLength = length;
    m_provider = std::move(provider);
    setHeader("Content-Type", type);
}

bool HttpResponse::closesConnection() const
{
    // Only a value equal to "close", in any case, counts.
    return strcasecmp(header("Connection").c_str(), "close") == 0;
}
