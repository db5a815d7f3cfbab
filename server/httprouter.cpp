#include "httprouter.h"

void HttpRouter::get(const std::string &pattern, Handler handler)
{
    m_routes.push_back(Route{"GET", std::regex(pattern), std::move(handler), nullptr});
}

void HttpRouter::post(const std::string &pattern, BodyHandler handler)
{
    m_routes.push_back(Route{"POST", std::regex(pattern), nullptr, std::move(handler)});
}

void HttpRouter::put(const std::string &pattern, BodyHandler handler)
{
    m_routes.push_back(Route{"PUT", std::regex(pattern), nullptr, std::move(handler)});
}

void HttpRouter::patch(const std::string &pattern, BodyHandler handler)
{
    m_routes.push_back(Route{"PATCH", std::regex(pattern), nullptr, std::move(handler)});
}

void HttpRouter::remove(const std::string &pattern, BodyHandler handler)
{
    m_routes.push_back(Route{"DELETE", std::regex(pattern), nullptr, std::move(handler)});
}

bool HttpRouter::dispatch(HttpRequest &request, HttpResponse &response,
                          const ContentReader &body) const
{
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    for (const Route &route : m_routes) {
        if (route.method != method ||
            !std::regex_match(request.path, request.matches, route.pattern))
            continue;
        if (route.handler)
            route.handler(request, response);
        else
            route.bodyHandler(request, response, body);
        return true;
    }
    return false;
}
