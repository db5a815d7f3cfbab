/*
 * Every writer sets the status and hands the body to setContent, which also sets Content-Type;
 * addSecurityHeaders fills in only the headers still missing, so a value a route set stays.
 */
#include "httpreply.h"

#include "htmlpage.h"

#include <QJsonDocument>

namespace {
void setDefault(HttpResponse &response, const char *name, const char *value)
{
    // hasHeader compares names without case, so a route's "cache-control" also keeps the default
    // out.
    if (!response.hasHeader(name))
        response.setHeader(name, value);
}
} // namespace

void HttpReply::json(HttpResponse &response, int status, const QJsonObject &object)
{
    response.status = status;
    response.setContent(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
                        "application/json");
}

void HttpReply::error(HttpResponse &response, int status, const char *code)
{
    // For example error(response, 401, "invalid_grant") sends {"error":"invalid_grant"} as compact
    // JSON.
    json(response, status, QJsonObject{{QStringLiteral("error"), QString::fromLatin1(code)}});
}

void HttpReply::xml(HttpResponse &response, int status, const QByteArray &document)
{
    response.status = status;
    response.setContent(document.toStdString(), "application/xml; charset=utf-8");
}

void HttpReply::html(HttpResponse &response, int status, const HtmlPage &page)
{
    response.status = status;
    response.setContent(page.toUtf8(), "text/html; charset=utf-8");
}

void HttpReply::text(HttpResponse &response, int status, const std::string &text)
{
    response.status = status;
    response.setContent(text, "text/plain; charset=utf-8");
}

void HttpReply::addSecurityHeaders(HttpResponse &response)
{
    setDefault(response, "X-Content-Type-Options", "nosniff");
    setDefault(response, "Referrer-Policy", "no-referrer");
    setDefault(response, "X-Frame-Options", "DENY");
    setDefault(response, "Cache-Control", "no-store");
    // Inline style is allowed for the <style> block HtmlPage writes; images and media load only
    // from this origin.
    setDefault(response, "Content-Security-Policy",
               "default-src 'none'; img-src 'self'; media-src 'self'; "
               "style-src 'unsafe-inline'; "
               "frame-ancestors 'none'; base-uri 'none'");
}
