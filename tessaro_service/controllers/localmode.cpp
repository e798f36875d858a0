#include "localmode.h"

#include "bearer.h"
#include "console.h"
#include "httpserver.h"
#include "localconnection.h"
#include "openprojects.h"
#include "projectjsonanswer.h"
#include "requestbudget.h"
#include "requestlimits.h"
#include "router.h"

#include <boost/uuid/nil_generator.hpp>
#include <boost/uuid/random_generator.hpp>

#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace tessaro {

namespace {

std::atomic<bool> connected{false};

constexpr std::size_t projectJsonBodyLimit = std::size_t(1) << 30;

// "2026-12-16 22:34:14.123456789 +0000 UTC m=+2.000123456": the local time of a tick and the
// seconds since start.
std::string tickTime(std::chrono::steady_clock::time_point start)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto nanoseconds
        = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count()
          % 1000000000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[64];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    char zone[32];
    std::strftime(zone, sizeof zone, "%z %Z", &local);
    const double monotonic
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[160];
    std::snprintf(text, sizeof text, "%s.%09lld %s m=+%.9f", date,
                  static_cast<long long>(nanoseconds), zone, monotonic);
    return text;
}

// Repeats the port line every 2 seconds until the first WebSocket connection.
void startPortAnnouncer(unsigned short port)
{
    const auto start = std::chrono::steady_clock::now();
    std::thread([port, start] {
        auto next = start;
        for (;;) {
            next += std::chrono::seconds(2);
            std::this_thread::sleep_until(next);
            if (connected.load())
                return;
            console::printLine("Port: " + std::to_string(port) + " " + tickTime(start));
        }
    }).detach();
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Web pages must not reach the local service: a request from a browser carries "Origin", and a
// DNS-rebinding page names a foreign host.
bool isFromLocalClient(const HttpRequest &request, unsigned short port)
{
    if (request.hasHeader("Origin"))
        return false;
    const std::string host = lowered(request.header("Host"));
    const std::string suffix = ":" + std::to_string(port);
    return host == "127.0.0.1" + suffix || host == "localhost" + suffix || host == "[::1]" + suffix;
}

// 32 bytes from the system's random source as hexadecimal text; empty when there are none.
std::string newLocalToken()
{
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 0x0f];
    }
    return token;
}

HttpResponse refusal(unsigned status, const char *text)
{
    HttpResponse refused;
    refused.status = status;
    refused.setHeader("Content-Type", "text/plain; charset=utf-8");
    if (status == 401)
        refused.setHeader("WWW-Authenticate", "Bearer");
    refused.body = text;
    return refused;
}

void serveTessaroLocal(const models::DatabaseSettings &settings, HttpResponse &response)
{
    response.webSocketAccept = [settings](std::shared_ptr<WebSocketChannel> channel) {
        boost::uuids::uuid user = boost::uuids::nil_uuid();
        try {
            user = boost::uuids::random_generator()();
        } catch (const std::exception &) {
        }
        connected.store(true);
        return std::make_shared<LocalConnection>(std::move(channel), user, settings);
    };
    // A stray request that is no WebSocket handshake is answered and the service goes on.
    response.webSocketFailed = [](const std::string &error) { console::printLine(error); };
}

void answerJson(HttpResponse &response, const models::ProjectJsonAnswer &answer)
{
    response.setHeader("Content-Type", "application/json");
    response.body = answer.toJsonText();
}

// The whole-project routes run under the time budget of every request: the database work of a
// file that makes it spin is interrupted, and the answer names the limit.
template<class Convert>
models::ProjectJsonAnswer withinBudget(bool reading, const Convert &convert)
{
    const RequestLimits &limits = requestLimits();
    const models::RequestBudget budget(limits.time);
    models::ProjectJsonAnswer answer;
    {
        const models::RequestBudget::Scope scope(budget);
        answer = convert();
    }
    // A read that ran out may have left lists unread; a write that ran out was rolled back,
    // while one that got through is reported as done.
    if (budget.spent() && (reading || !answer.status))
        return models::ProjectJsonAnswer{false, limits.timeMessage, std::nullopt};
    return answer;
}

void convertProjectToJSON(const HttpRequest &request, HttpResponse &response)
{
    answerJson(response, withinBudget(true, [&request] {
                   return models::ConvertProjectToJSON(request.queryValue("name"));
               }));
}

// Connections that have the file open go on handing out ids above the rows just stored.
void convertProjectFromJSON(const HttpRequest &request, HttpResponse &response)
{
    answerJson(response, withinBudget(false, [&request] {
                   return models::ConvertProjectFromJSON(request.body, [](const std::string &path,
                                                                          models::Database &db) {
                       if (auto project = findOpenProject(projectKeyForFile(path)))
                           project->raiseCounters(db);
                   });
               }));
}

} // namespace

int runLocalMode(const ServiceConfig &config)
{
    HttpServerOptions options;
    options.address = "127.0.0.1";
    options.port = 0;
    // The application may read a large reply as slowly as it likes.
    options.writeTimeout = std::chrono::seconds(0);
    // One application talks to it: one network thread serves its connection without handing
    // requests between two of them.
    options.ioThreads = 1;
    HttpServer server(options);
    if (const std::string error = server.listen(); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    // Only the application that started the service may use it: every request carries the
    // token it passed in the environment. Started by hand, the service makes one and says it.
    std::string token = config.localToken;
    const bool madeToken = token.empty();
    if (madeToken)
        token = newLocalToken();
    if (token.empty()) {
        std::fprintf(stderr, "no random source for the local token\n");
        return 2;
    }
    const unsigned short port = server.port();
    console::printLine("Port: " + std::to_string(port));
    if (madeToken)
        console::printLine("Token: " + token);
    startPortAnnouncer(port);

    Router router;
    const models::DatabaseSettings settings = config.databaseSettings();
    router.addRoute("", "/", [settings](const HttpRequest &, HttpResponse &response) {
        serveTessaroLocal(settings, response);
    });
    router.addRoute("POST", "/v1/projects/json", convertProjectFromJSON);
    router.acceptBody("POST", "/v1/projects/json", projectJsonBodyLimit);
    router.addRoute("GET", "/v1/projects/json", convertProjectToJSON);

    const std::string error = server.run(
        [&router, port, token](const HttpRequest &request) {
            if (!isFromLocalClient(request, port))
                return refusal(403, "403 forbidden\n");
            if (!carriesBearer(request.header("Authorization"), token))
                return refusal(401, "401 unauthorized\n");
            return router.dispatch(request);
        },
        [&router](const std::string &method, const std::string &path) {
            return router.bodyLimit(method, path);
        });
    console::print(error);
    return 0;
}

} // namespace tessaro
