#include "sessionregistry.h"

#include "sessionstore.h"

#include <boost/uuid/uuid_io.hpp>

#include <algorithm>

namespace tessaro::sessions {

SessionRegistry::SessionRegistry(Diagnostics out)
    : m_out(std::move(out))
{
}

std::shared_ptr<TakeoverSignal> SessionRegistry::subscribe(
    const boost::uuids::uuid &session, const std::optional<boost::uuids::uuid> &user)
{
    auto signal = std::make_shared<TakeoverSignal>();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions[session] = Entry{signal, user};
    return signal;
}

bool SessionRegistry::publish(const boost::uuids::uuid &session)
{
    m_out("publish");
    std::shared_ptr<TakeoverSignal> signal;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_sessions.find(session);
        if (it != m_sessions.end())
            signal = it->second.signal;
    }
    if (!signal) {
        m_out("default message");
        return false;
    }
    // The signal's handler runs here; it must not be called under the registry's lock.
    const bool delivered = signal->takeOver();
    m_out("published message");
    return delivered;
}

void SessionRegistry::unsubscribe(const boost::uuids::uuid &session)
{
    std::shared_ptr<TakeoverSignal> signal;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_sessions.find(session);
        if (it == m_sessions.end())
            return;
        signal = std::move(it->second.signal);
        m_sessions.erase(it);
    }
    signal->close();
}

void SessionRegistry::takeOver(SessionStore &store, const boost::uuids::uuid &user)
{
    m_out("cleaning sessions");
    const std::vector<boost::uuids::uuid> stored = store.GetSessions(user);
    for (const auto &session : stored) {
        m_out("cleaning session " + boost::uuids::to_string(session));
        publish(session);
        store.RemoveSession(session);
    }
    // The store lists only what it recorded; this process knows its own connections anyway.
    for (const auto &session : sessionsOf(user)) {
        if (std::find(stored.begin(), stored.end(), session) != stored.end())
            continue;
        m_out("cleaning session " + boost::uuids::to_string(session));
        publish(session);
    }
}

std::vector<boost::uuids::uuid> SessionRegistry::sessionsOf(const boost::uuids::uuid &user) const
{
    std::vector<boost::uuids::uuid> sessions;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &[session, entry] : m_sessions) {
        if (entry.user == user)
            sessions.push_back(session);
    }
    return sessions;
}

std::size_t SessionRegistry::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions.size();
}

} // namespace tessaro::sessions
