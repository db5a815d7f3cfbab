#pragma once

#include "httpresponse.h"

#include <QByteArray>
#include <QJsonObject>

class HtmlPage;

// Writes replies with their content type; every reply also gets the headers of
// addSecurityHeaders() unless its route set its own.
class HttpReply
{
public:
    static void json(HttpResponse &response, int status, const QJsonObject &object);
    // {"error":"<code>"}: the one error shape the client understands ("invalid_grant" is the
    // wrong-password case).
    static void error(HttpResponse &response, int status, const char *code);
    static void xml(HttpResponse &response, int status, const QByteArray &document);
    static void html(HttpResponse &response, int status, const HtmlPage &page);
    static void text(HttpResponse &response, int status, const std::string &text);

    // No sniffing, no framing, no referrer (history links carry the token), no caching of
    // account data; pages may load their own images and nothing else.
    static void addSecurityHeaders(HttpResponse &response);
};
