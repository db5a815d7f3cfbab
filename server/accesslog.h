#pragma once

#include "httprequest.h"
#include "httpresponse.h"

#include <QString>

// One line per request and per notable event on standard error. Never written: query
// strings (codes, client secrets, e-mails), headers (tokens, client credentials), bodies
// (passwords) and the token inside history links.
class AccessLog
{
public:
    static void request(const HttpRequest &request, const HttpResponse &response);
    static void event(const QString &text);

    // The path as it may be logged: history links lose their token and digest, characters
    // that could fake a log line are escaped, and a long path is cut to its first
    // maxPathLength characters and its length.
    static QString loggablePath(const std::string &path);

    static constexpr int maxPathLength = 200;
    // Lines of refused requests (4xx, 5xx): this many at once, then this many a second; the
    // rest are counted and the count logged with the next line.
    static constexpr int refusedBurst = 50;
    static constexpr int refusedPerSecond = 10;

private:
    static void write(const QString &line);
};
