#include "router.h"

#include <algorithm>

namespace tessaro {

void Router::addRoute(std::string method, std::string path, Handler handler,
                      std::vector<Middleware> middleware)
{
    m_routes.push_back(
        {std::move(method), std::move(path), std::move(handler), std::move(middleware)});
}

void Router::use(Middleware middleware)
{
    m_middleware.push_back(std::move(middleware));
}

void Router::acceptBody(std::string method, std::string path, std::size_t limit)
{
    m_bodyRules.push_back({std::move(method), std::move(path), limit});
}

std::size_t Router::bodyLimit(const std::string &method, const std::string &path) const
{
    for (const BodyRule &rule : m_bodyRules) {
        if (rule.method == method && rule.path == path)
            return rule.limit;
    }
    return 0;
}

HttpResponse Router::dispatch(const HttpRequest &request) const
{
    HttpResponse response;
    bool pathKnown = false;
    for (const Route &route : m_routes) {
        if (route.path != request.path)
            continue;
        pathKnown = true;
        if (!route.method.empty() && route.method != request.method)
            continue;
        for (const Middleware &middleware : m_middleware) {
            if (!middleware(request, response))
                return response;
        }
        for (const Middleware &middleware : route.middleware) {
            if (!middleware(request, response))
                return response;
        }
        route.handler(request, response);
        return response;
    }
    if (pathKnown) {
        response.status = 405;
    } else {
        response.status = 404;
        response.setHeader("Content-Type", "text/plain; charset=utf-8");
        response.body = "404 page not found\n";
    }
    return response;
}

} // namespace tessaro
