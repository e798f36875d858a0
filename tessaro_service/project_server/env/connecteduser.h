#pragma once

#include "ws.h"

#include <boost/uuid/uuid.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tessaro {

inline constexpr const char *notAllowedToChange = "You are not allowed to change this project.";

// The user of one connection and the right the user holds on the open project. The right can
// change from another thread (a party hook) while a request runs.
class ConnectedUser
{
public:
    ConnectedUser(const boost::uuids::uuid &user, std::shared_ptr<WS> conn);

    const boost::uuids::uuid &user() const { return m_user; }
    std::string accessRight() const;
    void setAccessRight(const std::string &right);

    // "read", "write" or "owner".
    bool canQuery() const;
    // Nothing when the right is "write" or "owner", otherwise the refusal text.
    std::optional<std::string> canMutate() const;

    // Sends one envelope through the connection.
    std::string writeJSON(const WSMessage &message) const;
    // Sends one already encoded envelope (a reply or push shared by a party).
    std::string writeEncoded(std::shared_ptr<const std::string> text,
                             const std::string &logEntry = {}) const;
    const std::shared_ptr<WS> &conn() const { return m_conn; }

private:
    const boost::uuids::uuid m_user;
    const std::shared_ptr<WS> m_conn;
    mutable std::mutex m_mutex;
    std::string m_accessRight;
};

} // namespace tessaro
