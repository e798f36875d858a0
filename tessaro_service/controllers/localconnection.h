#pragma once

#include "graphqlserver.h"
#include "websocketchannel.h"

#include <boost/uuid/uuid.hpp>

#include <memory>

namespace tessaro {

// The loop of one local WebSocket connection: each message is read as an envelope, executed and
// answered in turn. The end of the connection ends the process.
class LocalConnection final : public WebSocketHandler
{
public:
    LocalConnection(std::shared_ptr<WebSocketChannel> channel, const boost::uuids::uuid &user,
                    const models::DatabaseSettings &settings);

    void onMessage(std::string text) override;
    void onClosed(const std::string &error) override;

private:
    void reply(const std::string &msgId, unsigned status, std::string jsonData);

    std::shared_ptr<WS> m_ws;
    GraphqlServer m_server;
};

} // namespace tessaro
