#pragma once

#include <boost/uuid/uuid.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tessaro::sessions {

// The unused one-time tickets of WebSocket connections, each bound to the user it was granted
// to. A ticket admits one connection and expires 60 seconds after it was granted; expired
// tickets are purged whenever the registry is used. Safe to use from several threads.
class TicketRegistry
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds lifetime{60};
    static constexpr std::size_t ticketLength = 16;

    struct Ticket
    {
        boost::uuids::uuid user{};
        Clock::time_point grantedAt;
    };

    explicit TicketRegistry(std::function<Clock::time_point()> clock = &Clock::now);

    // Stores a new ticket, unlike any unused one, for user and returns it.
    std::string grant(const boost::uuids::uuid &user);

    // Removes the ticket and returns what it was granted for; empty for a ticket that is
    // unknown, already taken or expired.
    std::optional<Ticket> take(const std::string &ticket);

    // Puts a taken ticket back, for an upgrade that failed after the ticket was taken; it keeps
    // its first expiry and is dropped if that has passed.
    void giveBack(const std::string &ticket, const Ticket &taken);

    std::size_t size() const;

private:
    void purge(Clock::time_point now);

    std::function<Clock::time_point()> m_clock;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Ticket> m_tickets;
    std::deque<std::pair<Clock::time_point, std::string>> m_expiries; // in grant order
};

} // namespace tessaro::sessions
