#include "connecteduser.h"

namespace tessaro {

ConnectedUser::ConnectedUser(const boost::uuids::uuid &user, std::shared_ptr<WS> conn)
    : m_user(user)
    , m_conn(std::move(conn))
{
}

std::string ConnectedUser::accessRight() const
{
    std::lock_guard lock(m_mutex);
    return m_accessRight;
}

void ConnectedUser::setAccessRight(const std::string &right)
{
    std::lock_guard lock(m_mutex);
    m_accessRight = right;
}

bool ConnectedUser::canQuery() const
{
    const std::string right = accessRight();
    return right == "read" || right == "write" || right == "owner";
}

std::optional<std::string> ConnectedUser::canMutate() const
{
    const std::string right = accessRight();
    if (right == "write" || right == "owner")
        return std::nullopt;
    return std::string(notAllowedToChange);
}

std::string ConnectedUser::writeJSON(const WSMessage &message) const
{
    if (!m_conn)
        return "connection is nil, user does not seem to be connected";
    return m_conn->writeJSON(message);
}

std::string ConnectedUser::writeEncoded(std::shared_ptr<const std::string> text,
                                        const std::string &logEntry) const
{
    if (!m_conn)
        return "connection is nil, user does not seem to be connected";
    return m_conn->writeEncoded(std::move(text), logEntry);
}

} // namespace tessaro
