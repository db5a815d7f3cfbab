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

    // The path as it may be logged: history links lose their token and digest, and
    // characters that could fake a log line are escaped.
    static QString loggablePath(const std::string &path);

private:
    static void write(const QString &line);
};
