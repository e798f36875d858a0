#include "cloudservice.h"

#include "console.h"
#include "jwtauthentication.h"
#include "memorysessionstore.h"
#include "postgressessionstore.h"
#include "requestdump.h"
#include "respond.h"
#include "ticketquery.h"
#include "userlog.h"

#include <boost/uuid/random_generator.hpp>

#include <thread>

namespace tessaro {

namespace {

void printDiagnostic(const std::string &line)
{
    console::printLine(line);
}

bool httpLogger(const HttpRequest &request, HttpResponse &)
{
    processlog::write(dumpRequest(request));
    return true;
}

void refuse(HttpResponse &response, const char *message)
{
    respond(response, {{"message", jsonString(message)}, {"status", jsonBool(false)}});
}

void internalError(HttpResponse &response)
{
    response.status = 500;
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    response.body = "500 internal server error\n";
}

} // namespace

CloudService::CloudService(std::string tokenKey, std::string logdir,
                           std::unique_ptr<sessions::SessionStore> store, TicketClock ticketClock)
    : m_shared(std::make_shared<CloudShared>(std::move(tokenKey), std::move(store), printDiagnostic))
    , m_logdir(std::move(logdir))
    , m_tickets(std::make_shared<sessions::TicketRegistry>(std::move(ticketClock)))
{
}

std::unique_ptr<sessions::SessionStore> CloudService::makeSessionStore(const ServiceConfig &config)
{
    if (!config.hasSessionStore)
        return std::make_unique<sessions::MemorySessionStore>(printDiagnostic);
    sessions::SessionStoreSettings settings;
    settings.host = config.sessionDbHost;
    settings.port = config.sessionDbPort;
    settings.user = config.sessionDbUser;
    settings.password = config.sessionDbPassword;
    settings.dbname = config.sessionDbName;
    settings.sslmode = config.sessionDbSslMode;
    return std::make_unique<sessions::PostgresSessionStore>(settings, printDiagnostic);
}

void CloudService::addRoutes(Router &router)
{
    router.use(httpLogger);
    router.addRoute("GET", "/v1/tessaro/ticket",
                    JwtAuthentication([this](const HttpRequest &, HttpResponse &response,
                                             const std::optional<boost::uuids::uuid> &user) {
                        GrantTicket(response, user);
                    }));
    router.addRoute("", "/v1/tessaro",
                    JwtAuthentication([this](const HttpRequest &request, HttpResponse &response,
                                             const std::optional<boost::uuids::uuid> &) {
                        ServeTessaro(request, response);
                    }));
}

Router::Handler CloudService::JwtAuthentication(AuthenticatedHandler next) const
{
    return [shared = m_shared, next = std::move(next)](const HttpRequest &request,
                                                       HttpResponse &response) {
        if (token::passesUnchecked(request.method, request.header("Upgrade"),
                                   request.header("Sec-Websocket-Key"))) {
            next(request, response, std::nullopt);
            return;
        }
        const auto check = token::JwtAuthentication(request.header("Authorization"),
                                                    shared->tokenKey);
        processlog::write(check.logLine);
        if (!check.ok) {
            response.status = static_cast<unsigned>(check.status);
            response.setHeader("Content-Type", "application/json");
            response.body = check.body;
            return;
        }
        next(request, response, check.user);
    };
}

void CloudService::GrantTicket(HttpResponse &response, const std::optional<boost::uuids::uuid> &user)
{
    if (!user) {
        console::printLine("Type assertion failed, invalid UUID.");
        refuse(response, "Invalid uuid");
        return;
    }
    std::string ticket;
    try {
        ticket = m_tickets->grant(*user);
    } catch (const std::exception &failure) {
        // The system's random source failed; no weaker one takes its place.
        console::printLine(failure.what());
        internalError(response);
        return;
    }
    console::printLine("granting ticket");
    respond(response, {{"message", jsonString("One time ticket granted.")},
                       {"status", jsonBool(true)},
                       {"ticket", jsonString(ticket)}});
}

void CloudService::ServeTessaro(const HttpRequest &request, HttpResponse &response)
{
    const auto ticket = sessions::ticketParameter(request.target);
    if (!ticket) {
        refuse(response, "Malformed ticket.");
        return;
    }
    // Taken now, so that two upgrades cannot share it; given back when the upgrade fails.
    const auto taken = m_tickets->take(*ticket);
    if (!taken) {
        refuse(response, "Invalid ticket.");
        return;
    }
    const boost::uuids::uuid user = taken->user;
    m_shared->registry.takeOver(*m_shared->store, user);

    std::optional<std::string> origin;
    if (request.hasHeader("Origin"))
        origin = request.header("Origin");
    console::printLine("Origin: " + origin.value_or(""));
    if (!sessions::sameOrigin(origin, request.header("Host"))) {
        console::printLine("websocket: request origin not allowed");
        m_tickets->giveBack(*ticket, *taken);
        response.status = 403;
        response.setHeader("Content-Type", "text/plain; charset=utf-8");
        response.body = "Forbidden\n";
        return;
    }

    std::string error;
    auto userLog = sessions::UserLog::open(m_logdir, user, error);
    if (!userLog) {
        // Only this connection ends: it is upgraded and dropped at once.
        processlog::write("error opening file: " + error);
        response.webSocketAccept = [](std::shared_ptr<WebSocketChannel>) {
            return std::shared_ptr<WebSocketHandler>();
        };
        response.webSocketFailed = [tickets = m_tickets, ticket = *ticket,
                                    taken = *taken](const std::string &failure) {
            console::printLine(failure);
            tickets->giveBack(ticket, taken);
        };
        return;
    }

    // Registered before it is stored: a newer connection that finds the row always finds the
    // signal too, and a take-over that comes before the upgrade is kept for the connection.
    boost::uuids::uuid session;
    try {
        session = boost::uuids::random_generator()();
    } catch (const std::exception &failure) {
        console::printLine(failure.what());
        m_tickets->giveBack(*ticket, *taken);
        internalError(response);
        return;
    }
    auto signal = m_shared->registry.subscribe(session, user);
    m_shared->store->AddSession(session, user);

    response.webSocketAccept = [shared = m_shared, user, session, signal,
                                userLog](std::shared_ptr<WebSocketChannel> channel) {
        return CloudConnection::start(shared, std::move(channel), user, session, signal, userLog);
    };
    response.webSocketFailed = [shared = m_shared, tickets = m_tickets, ticket = *ticket,
                                taken = *taken, session](const std::string &failure) {
        console::printLine(failure);
        tickets->giveBack(ticket, taken);
        shared->registry.unsubscribe(session);
        // Runs on a network thread, which must not wait for the database.
        std::thread([shared, session] { shared->store->RemoveSession(session); }).detach();
    };
}

} // namespace tessaro
