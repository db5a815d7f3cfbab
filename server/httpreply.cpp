#include "httpreply.h"

#include "htmlpage.h"

#include <QJsonDocument>

namespace {
void setDefault(httplib::Response &response, const char *name, const char *value)
{
    if (!response.has_header(name))
        response.set_header(name, value);
}
} // namespace

void HttpReply::json(httplib::Response &response, int status, const QJsonObject &object)
{
    response.status = status;
    response.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json");
}

void HttpReply::error(httplib::Response &response, int status, const char *code)
{
    json(response, status, QJsonObject{{QStringLiteral("error"), QString::fromLatin1(code)}});
}

void HttpReply::xml(httplib::Response &response, int status, const QByteArray &document)
{
    response.status = status;
    response.set_content(document.toStdString(), "application/xml; charset=utf-8");
}

void HttpReply::html(httplib::Response &response, int status, const HtmlPage &page)
{
    response.status = status;
    response.set_content(page.toUtf8(), "text/html; charset=utf-8");
}

void HttpReply::text(httplib::Response &response, int status, const std::string &text)
{
    response.status = status;
    response.set_content(text, "text/plain; charset=utf-8");
}

void HttpReply::addSecurityHeaders(httplib::Response &response)
{
    setDefault(response, "X-Content-Type-Options", "nosniff");
    setDefault(response, "Referrer-Policy", "no-referrer");
    setDefault(response, "X-Frame-Options", "DENY");
    setDefault(response, "Cache-Control", "no-store");
    setDefault(response, "Content-Security-Policy",
               "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'; "
               "frame-ancestors 'none'; base-uri 'none'");
}
