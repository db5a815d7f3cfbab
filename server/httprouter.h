#pragma once

#include "contentreader.h"
#include "httprequest.h"
#include "httpresponse.h"

#include <functional>
#include <regex>
#include <string>
#include <vector>

// The routes of the service: a method and a pattern for the whole path, tried in the order
// they were added. Routes of bodyless methods never see a body; the others read theirs.
class HttpRouter
{
public:
    using Handler = std::function<void(const HttpRequest &, HttpResponse &)>;
    using BodyHandler =
        std::function<void(const HttpRequest &, HttpResponse &, const ContentReader &)>;

    void get(const std::string &pattern, Handler handler);
    void post(const std::string &pattern, BodyHandler handler);
    void put(const std::string &pattern, BodyHandler handler);
    void patch(const std::string &pattern, BodyHandler handler);
    void remove(const std::string &pattern, BodyHandler handler);

    // Runs the first route that matches the request (GET routes answer HEAD too); false
    // when none does.
    bool dispatch(HttpRequest &request, HttpResponse &response, const ContentReader &body) const;

private:
    struct Route
    {
        std::string method;
        std::regex pattern;
        Handler handler;
        BodyHandler bodyHandler;
    };
    std::vector<Route> m_routes;
};
