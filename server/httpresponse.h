#pragma once

#include <QtGlobal>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The reply a route builds: status, headers and either a body in memory or a provider that
// fills blocks of a body of known length as the connection takes them.
class HttpResponse
{
public:
    // Fills at most `length` bytes at `offset` into `buffer`; the count written, or -1 on a
    // failure, which ends the connection.
    using ContentProvider = std::function<qint64(qint64 offset, char *buffer, qint64 length)>;

    int status = 0;
    std::string body;

    void setHeader(const std::string &name, const std::string &value);
    bool hasHeader(const char *name) const;
    std::string header(const char *name) const;
    const std::vector<std::pair<std::string, std::string>> &headers() const { return m_headers; }

    void setContent(const std::string &content, const char *type);
    void setContentProvider(qint64 length, const std::string &type, ContentProvider provider);
    bool hasContent() const { return !body.empty() || m_provider; }
    const ContentProvider &provider() const { return m_provider; }
    qint64 providerLength() const { return m_providerLength; }

    // The connection ends after this reply (its body was not read to the end).
    bool closesConnection() const;

private:
    std::vector<std::pair<std::string, std::string>> m_headers;
    ContentProvider m_provider;
    qint64 m_providerLength = 0;
};
