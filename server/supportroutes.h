#pragma once

#include "httprouter.h"
#include "servicecontext.h"

// The connectivity probe and the feedback form.
//   GET  /ping?q=<letters and digits>   the probe text back, as plain text
//   POST /support/tickets/              bearer token; multipart "log" (optional, the error
//                                       log), "email", "body"; reply {"id":"<ticket>"}
class SupportRoutes
{
public:
    explicit SupportRoutes(ServiceContext &context) : m_context(context) {}
    void install(HttpRouter &router);

    static constexpr qint64 ticketLimit = 16 * 1024 * 1024;
    static constexpr int maxProbeLength = 64;

private:
    void ping(const HttpRequest &request, HttpResponse &response);
    void ticket(const HttpRequest &request, HttpResponse &response, const ContentReader &reader);

    ServiceContext &m_context;
};
