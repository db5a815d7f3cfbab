/*
 * add() turns each pattern into segments once, so a match compares the path in place and copies
 * only what it captures. find() tries routes in the order they were added, with HEAD looked up as
 * GET, and gives the first whose method and segments fit, along with the whole path followed by
 * the text of each `*` and choice segment. dispatch() stores those captures in the request and
 * calls the route's handler.
 */
#include "httprouter.h"

#include <stdexcept>

namespace {
// The segments of a path that starts with '/', split at every '/'; false for any other.
bool splitPath(const std::string &path, std::vector<std::string> *segments)
{
    if (path.empty() || path[0] != '/')
        return false;
    // "/a//b/" splits into "a", "", "b", ""; "/" alone gives one empty segment.
    size_t start = 1;
    for (;;) {
        const size_t slash = path.find('/', start);
        segments->push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}
} // namespace

HttpRouter::Route &HttpRouter::add(const char *method, const std::string &pattern, Handler handler,
                                   BodyHandler bodyHandler)
{
    Route route;
    route.m_method = method;
    route.m_handler = std::move(handler);
    route.m_bodyHandler = std::move(bodyHandler);
    std::string path = pattern;
    // "/support/tickets/?" becomes "/support/tickets" with the optional slash flag; the size check
    // keeps the pattern "/?" itself as a literal "?".
    if (path.size() > 2 && path.compare(path.size() - 2, 2, "/?") == 0) {
        route.m_optionalSlash = true;
        path.resize(path.size() - 2);
    }
    std::vector<std::string> parts;
    if (!splitPath(path, &parts))
        throw std::invalid_argument("route pattern must start with /: " + pattern);
    for (const std::string &part : parts) {
        Route::Segment segment;
        if (part == "*") {
            segment.kind = Route::Segment::Kind::Any;
        } else if (part.size() > 2 && part.front() == '{' && part.back() == '}') {
            // "{a|b}" lists a and b; "{}" is too short and stays a literal, and "{a||b}" also
            // lists an empty word.
            segment.kind = Route::Segment::Kind::Choice;
            const std::string list = part.substr(1, part.size() - 2);
            size_t start = 0;
            for (;;) {
                const size_t bar = list.find('|', start);
                segment.choices.push_back(list.substr(start, bar - start));
                if (bar == std::string::npos)
                    break;
                start = bar + 1;
            }
        } else {
            segment.text = part;
        }
        route.m_segments.push_back(std::move(segment));
    }
    m_routes.push_back(std::move(route));
    return m_routes.back();
}

HttpRouter::Route &HttpRouter::get(const std::string &pattern, Handler handler)
{
    return add("GET", pattern, std::move(handler), nullptr);
}

HttpRouter::Route &HttpRouter::post(const std::string &pattern, BodyHandler handler)
{
    return add("POST", pattern, nullptr, std::move(handler));
}

HttpRouter::Route &HttpRouter::put(const std::string &pattern, BodyHandler handler)
{
    return add("PUT", pattern, nullptr, std::move(handler));
}

HttpRouter::Route &HttpRouter::patch(const std::string &pattern, BodyHandler handler)
{
    return add("PATCH", pattern, nullptr, std::move(handler));
}

HttpRouter::Route &HttpRouter::remove(const std::string &pattern, BodyHandler handler)
{
    return add("DELETE", pattern, nullptr, std::move(handler));
}

bool HttpRouter::Route::match(const std::string &path, std::vector<std::string> *captures) const
{
    // Walks the path once, segment by segment, comparing in place.
    if (path.empty() || path[0] != '/')
        return false;
    size_t start = 1;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        if (start > path.size())
            return false;
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const bool last = i + 1 == m_segments.size();
        if (last && end != path.size() && !(m_optionalSlash && end + 1 == path.size()))
            return false;
        if (!last && end == path.size())
            return false;
        const size_t length = end - start;
        const Segment &segment = m_segments[i];
        switch (segment.kind) {
        case Segment::Kind::Literal:
            // Zero only when the whole segment equals the text, so "/drive" does not match
            // "/driver".
            if (path.compare(start, length, segment.text) != 0)
                return false;
            break;
        case Segment::Kind::Any:
            if (length == 0)
                return false;
            break;
        case Segment::Kind::Choice: {
            bool found = false;
            for (const std::string &choice : segment.choices)
                found = found || path.compare(start, length, choice) == 0;
            if (!found)
                return false;
            break;
        }
        }
        // Literal segments are not captured, so captures line up with the pattern's `*` and choice
        // segments in order.
        if (segment.kind != Segment::Kind::Literal && captures)
            captures->push_back(path.substr(start, length));
        start = end + 1;
    }
    return true;
}

const HttpRouter::Route *HttpRouter::find(const std::string &method, const std::string &path,
                                          std::vector<std::string> *captures) const
{
    const std::string wanted = method == "HEAD" ? "GET" : method;
    for (const Route &route : m_routes) {
        if (route.m_method != wanted)
            continue;
        // Captures go to a local vector first, so a route that fails part way leaves the caller's
        // vector untouched.
        std::vector<std::string> found{path};
        if (!route.match(path, &found))
            continue;
        if (captures)
            *captures = std::move(found);
        return &route;
    }
    return nullptr;
}

bool HttpRouter::dispatch(HttpRequest &request, HttpResponse &response,
                          const ContentReader &body) const
{
    const Route *route = find(request.method, request.path, &request.matches);
    if (!route)
        return false;
    // get() stores only a Handler and the body methods only a BodyHandler, so this calls the one
    // the route was added with.
    if (route->m_handler)
        route->m_handler(request, response);
    else
        route->m_bodyHandler(request, response, body);
    return true;
}
