#pragma once

#include "httpmessage.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tessaro {

// Maps exact paths and methods to handlers. A path that no route has is answered 404 with
// "404 page not found"; a known path with a method that its routes do not allow, 405 with an empty
// body; neither passes through middleware.
class Router
{
public:
    using Handler = std::function<void(const HttpRequest &, HttpResponse &)>;
    // Returns false when it has answered the request itself and the handler must not run.
    using Middleware = std::function<bool(const HttpRequest &, HttpResponse &)>;

    // An empty method matches every method.
    void addRoute(std::string method, std::string path, Handler handler,
                  std::vector<Middleware> middleware = {});
    // Middleware that runs for every matched request, before the route's own.
    void use(Middleware middleware);
    // Lets requests of this method and path carry a body of up to limit bytes; every other
    // request may carry none.
    void acceptBody(std::string method, std::string path, std::size_t limit);
    std::size_t bodyLimit(const std::string &method, const std::string &path) const;

    HttpResponse dispatch(const HttpRequest &request) const;

private:
    struct Route
    {
        std::string method;
        std::string path;
        Handler handler;
        std::vector<Middleware> middleware;
    };

    struct BodyRule
    {
        std::string method;
        std::string path;
        std::size_t limit;
    };

    std::vector<Route> m_routes;
    std::vector<BodyRule> m_bodyRules;
    std::vector<Middleware> m_middleware;
};

} // namespace tessaro
