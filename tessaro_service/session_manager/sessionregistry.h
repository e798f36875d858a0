#pragma once

#include "diagnostics.h"
#include "takeoversignal.h"

#include <boost/functional/hash.hpp>
#include <boost/uuid/uuid.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tessaro::sessions {

class SessionStore;

// The live cloud connections of this process: session UUID to the connection's takeover
// signal. Safe to use from several threads.
class SessionRegistry
{
public:
    explicit SessionRegistry(Diagnostics out = printLine);

    // Creates the session's takeover signal and registers it, with the user when known.
    std::shared_ptr<TakeoverSignal> subscribe(const boost::uuids::uuid &session,
                                              const std::optional<boost::uuids::uuid> &user = {});

    // Delivers a take-over to the session's signal, if the session is registered here; true
    // when it was delivered (false too when the signal had already ended). Prints "publish", then "published message" or "default message".
    bool publish(const boost::uuids::uuid &session);

    // Closes the session's signal and removes it, if the session is registered here.
    void unsubscribe(const boost::uuids::uuid &session);

    // Takes over every session that the store lists for the user, in its order: prints
    // "cleaning sessions", then per session "cleaning session" with its UUID, publishes it and
    // removes its row from the store (rows of other processes included). The user's sessions
    // registered here that the store did not list (it may not answer) are taken over after them,
    // each with its "cleaning session" line; their rows, if any, go when their connections end.
    void takeOver(SessionStore &store, const boost::uuids::uuid &user);

    std::size_t size() const;

private:
    struct Entry
    {
        std::shared_ptr<TakeoverSignal> signal;
        std::optional<boost::uuids::uuid> user;
    };

    std::vector<boost::uuids::uuid> sessionsOf(const boost::uuids::uuid &user) const;

    Diagnostics m_out;
    mutable std::mutex m_mutex;
    std::unordered_map<boost::uuids::uuid, Entry, boost::hash<boost::uuids::uuid>> m_sessions;
};

} // namespace tessaro::sessions
