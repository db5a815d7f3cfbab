#pragma once

#include "contentreader.h"
#include "httprequest.h"
#include "httpresponse.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// The routes of the service: a method and a pattern for the whole path, tried in the order
// they were added. Routes of bodyless methods never see a body; the others read theirs.
//
// A pattern is a path whose segments are matched one by one, never by backtracking, so the
// time and stack a match takes do not grow with the length of the path:
//   /drive/v1/about            literal segments
//   /s/*                       `*` takes one non-empty segment and captures it
//   /connect/{a|b}             one of the listed words, captured
//   /support/tickets/?         a trailing "/?" accepts the path with or without a last slash
class HttpRouter
{
public:
    using Handler = std::function<void(const HttpRequest &, HttpResponse &)>;
    using BodyHandler =
        std::function<void(const HttpRequest &, HttpResponse &, const ContentReader &)>;
    // Runs on the head alone, before any of the body is read: false refuses the request with
    // what it wrote to the response.
    using Gate = std::function<bool(HttpRequest &, HttpResponse &)>;

    class Route
    {
    public:
        // The largest body this route reads (0: the server's limit). A body declared larger
        // is refused by the route before any of it is read; the connection then drops it
        // and answers after it, or, with `refuseFirst`, answers at once and closes.
        Route &setBodyLimit(qint64 bytes, bool refuseFirst = false)
        {
            m_bodyLimit = bytes;
            m_refuseExcess = refuseFirst;
            return *this;
        }
        // The gate runs before the body of a request that streams (one too large to be read
        // whole first, or chunked); with `everyBody` before every body.
        Route &setGate(Gate gate, bool everyBody = false)
        {
            m_gate = std::move(gate);
            m_gateEveryBody = everyBody;
            return *this;
        }
        qint64 bodyLimit() const { return m_bodyLimit; }
        const Gate &gate() const { return m_gate; }
        bool gatesEveryBody() const { return m_gateEveryBody; }
        bool refusesExcess() const { return m_refuseExcess; }

    private:
        friend class HttpRouter;
        struct Segment
        {
            enum class Kind { Literal, Any, Choice } kind = Kind::Literal;
            std::string text;
            std::vector<std::string> choices;
        };
        bool match(const std::string &path, std::vector<std::string> *captures) const;

        std::string m_method;
        std::vector<Segment> m_segments;
        bool m_optionalSlash = false;
        Handler m_handler;
        BodyHandler m_bodyHandler;
        qint64 m_bodyLimit = 0;
        Gate m_gate;
        bool m_gateEveryBody = false;
        bool m_refuseExcess = false;
    };

    Route &get(const std::string &pattern, Handler handler);
    Route &post(const std::string &pattern, BodyHandler handler);
    Route &put(const std::string &pattern, BodyHandler handler);
    Route &patch(const std::string &pattern, BodyHandler handler);
    Route &remove(const std::string &pattern, BodyHandler handler);

    // The route that would answer the request, with what its pattern captured (the whole
    // path first); null when none would.
    const Route *find(const std::string &method, const std::string &path,
                      std::vector<std::string> *captures = nullptr) const;

    // Runs the first route that matches the request (GET routes answer HEAD too); false
    // when none does.
    bool dispatch(HttpRequest &request, HttpResponse &response, const ContentReader &body) const;

private:
    Route &add(const char *method, const std::string &pattern, Handler handler,
               BodyHandler bodyHandler);

    // A deque: routes handed out by reference stay where they are as more are added.
    std::deque<Route> m_routes;
};
