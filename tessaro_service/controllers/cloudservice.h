#pragma once

#include "cloudconnection.h"
#include "router.h"
#include "serviceconfig.h"
#include "ticketregistry.h"

#include <boost/uuid/uuid.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaro {

// The routes of the cloud server and the state behind them: the token check of the
// "/v1/tessaro" group, the one-time tickets, the WebSocket route with its takeover of the
// user's older connections, and the request dump into the process log.
class CloudService
{
public:
    using TicketClock = std::function<sessions::TicketRegistry::Clock::time_point()>;

    // logdir is the prefix of the per-user log files (a folder keeps its trailing separator).
    CloudService(std::string tokenKey, std::string logdir,
                 std::unique_ptr<sessions::SessionStore> store,
                 TicketClock ticketClock = &sessions::TicketRegistry::Clock::now);

    // The PostgreSQL store when ".env" loaded, else one in memory; its lines go to standard
    // output.
    static std::unique_ptr<sessions::SessionStore> makeSessionStore(const ServiceConfig &config);

    // Registers the request dump, "/v1/tessaro/ticket" (GET) and "/v1/tessaro" (any method),
    // the last two behind the token check.
    void addRoutes(Router &router);

    using AuthenticatedHandler = std::function<void(const HttpRequest &, HttpResponse &,
                                                    const std::optional<boost::uuids::uuid> &user)>;
    // The token check in front of next: requests with the method "OPTIONS" and WebSocket
    // upgrades pass unchecked (without a user); others need "Authorization" with a valid token.
    Router::Handler JwtAuthentication(AuthenticatedHandler next) const;

    void GrantTicket(HttpResponse &response, const std::optional<boost::uuids::uuid> &user);
    void ServeTessaro(const HttpRequest &request, HttpResponse &response);

    const std::shared_ptr<CloudShared> &shared() const { return m_shared; }

private:
    std::shared_ptr<CloudShared> m_shared;
    std::string m_logdir;
    std::shared_ptr<sessions::TicketRegistry> m_tickets;
};

} // namespace tessaro
