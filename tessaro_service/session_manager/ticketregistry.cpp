#include "ticketregistry.h"

#include "randstringbytesrmndr.h"

namespace tessaro::sessions {

TicketRegistry::TicketRegistry(std::function<Clock::time_point()> clock)
    : m_clock(std::move(clock))
{
}

std::string TicketRegistry::grant(const boost::uuids::uuid &user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto now = m_clock();
    purge(now);
    std::string ticket;
    do {
        ticket = RandStringBytesRmndr(ticketLength);
    } while (m_tickets.count(ticket) != 0);
    m_tickets.emplace(ticket, Ticket{user, now});
    m_expiries.emplace_back(now, ticket);
    return ticket;
}

std::optional<TicketRegistry::Ticket> TicketRegistry::take(const std::string &ticket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    purge(m_clock());
    const auto it = m_tickets.find(ticket);
    if (it == m_tickets.end())
        return std::nullopt;
    Ticket taken = it->second;
    m_tickets.erase(it);
    return taken;
}

void TicketRegistry::giveBack(const std::string &ticket, const Ticket &taken)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto now = m_clock();
    purge(now);
    // Its entry in m_expiries stays until the ticket's expiry has passed, so it is still there.
    if (now - taken.grantedAt < lifetime)
        m_tickets.emplace(ticket, taken);
}

std::size_t TicketRegistry::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tickets.size();
}

void TicketRegistry::purge(Clock::time_point now)
{
    while (!m_expiries.empty() && now - m_expiries.front().first >= lifetime) {
        const auto it = m_tickets.find(m_expiries.front().second);
        // A ticket text granted again later has a later grant time: keep that one.
        if (it != m_tickets.end() && it->second.grantedAt == m_expiries.front().first)
            m_tickets.erase(it);
        m_expiries.pop_front();
    }
}

} // namespace tessaro::sessions
