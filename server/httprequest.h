#pragma once

#include <QtGlobal>

#include <map>
#include <memory>
#include <string>
#include <vector>

// One request as the routes see it: the head, decoded, and what the route pattern captured.
// The body is read separately (ContentReader), as it may still be arriving.
class HttpRequest
{
public:
    HttpRequest() = default;
    HttpRequest(const HttpRequest &) = delete;
    HttpRequest &operator=(const HttpRequest &) = delete;

    struct CaseLess
    {
        bool operator()(const std::string &a, const std::string &b) const;
    };

    std::string method;
    // Percent-decoded, without the query.
    std::string path;
    std::string remoteAddress;
    std::multimap<std::string, std::string, CaseLess> headers;
    // The query, decoded; the first of repeated names counts.
    std::multimap<std::string, std::string> params;
    // Whatever the route's gate holds for the request while it lasts (a place for an
    // upload), let go of with the request.
    std::shared_ptr<void> hold;
    // What the route's pattern captured in `path`: the whole path first, then each capture.
    std::vector<std::string> matches;

    bool hasHeader(const char *name) const { return headers.count(name) > 0; }
    // The first header of that name, or "".
    std::string header(const char *name) const;
    std::string param(const char *name) const;
    bool hasParam(const char *name) const { return params.count(name) > 0; }

    bool isMultipartFormData() const;
    // The declared Content-Length, or -1 without one (or with one that is not a number).
    qint64 contentLength() const;
    bool isChunked() const;
};
