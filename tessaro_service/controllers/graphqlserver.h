#pragma once

#include "databasesettings.h"
#include "userenv.h"
#include "ws.h"

#include <boost/uuid/uuid.hpp>

#include <memory>
#include <string>

namespace tessaro {

class PartyManager;

// The GraphQL executor of one WebSocket connection, with the connection's environment.
class GraphqlServer
{
public:
    GraphqlServer(const boost::uuids::uuid &user, PartyManager *partyManager,
                  std::shared_ptr<WS> ws, bool local, const models::DatabaseSettings &settings);

    // Executes one query or mutation text; returns the GraphQL result as JSON text. Never fails
    // itself: every failure is inside the result. hasErrors tells whether the result has any.
    std::string executeQuery(const std::string &text, bool *hasErrors = nullptr);
    // Closes the connection's project; the envelope is the last word to its party.
    void close(const WSMessage &lastMessage);
    // Closes the connection's project without a last word (a take-over).
    void close();
    bool isConnectedToDB() const;

    UserEnv &env() { return m_env; }

private:
    UserEnv m_env;
};

} // namespace tessaro
