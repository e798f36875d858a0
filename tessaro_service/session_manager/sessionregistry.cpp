#include "sessionregistry.h"

#include "sessionstore.h"

#include <boost/uuid/uuid_io.hpp>

namespace tessaro::sessions {

SessionRegistry::SessionRegistry(Diagnostics out)
    : m_out(std::move(out))
{
}

std::shared_ptr<TakeoverSignal> SessionRegistry::subscribe(const boost::uuids::uuid &session)
{
    auto signal = std::make_shared<TakeoverSignal>();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions[session] = signal;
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
            signal = it->second;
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
        signal = std::move(it->second);
        m_sessions.erase(it);
    }
    signal->close();
}

void SessionRegistry::takeOver(SessionStore &store, const boost::uuids::uuid &user)
{
    m_out("cleaning sessions");
    for (const auto &session : store.GetSessions(user)) {
        m_out("cleaning session " + boost::uuids::to_string(session));
        publish(session);
        store.RemoveSession(session);
    }
}

std::size_t SessionRegistry::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions.size();
}

} // namespace tessaro::sessions
