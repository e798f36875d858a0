#pragma once

#include "ws.h"

#include <boost/uuid/uuid.hpp>

#include <memory>
#include <string>

namespace tessaro {

// The GraphQL executor of one WebSocket connection.
class GraphqlServer
{
public:
    GraphqlServer(const boost::uuids::uuid &user, std::shared_ptr<WS> ws, bool local);

    // Executes one query or mutation text; returns the GraphQL result as JSON text. Never fails
    // itself: every failure is inside the result.
    std::string executeQuery(const std::string &text);
    // Closes the connection's project; the envelope is the last word to its party.
    void close(const WSMessage &lastMessage);
    bool isConnectedToDB() const;

private:
    boost::uuids::uuid m_user;
    std::shared_ptr<WS> m_ws;
    bool m_local;
};

} // namespace tessaro
