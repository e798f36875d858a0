#include "localconnection.h"

#include "console.h"
#include "wsmessage.h"

#include <cstdio>
#include <cstdlib>

namespace tessaro {

// The result shown after "got result:" is debug output; a large one is cut.
static constexpr size_t shownResultLength = 300;

LocalConnection::LocalConnection(std::shared_ptr<WebSocketChannel> channel,
                                 const boost::uuids::uuid &user,
                                 const models::DatabaseSettings &settings)
    : m_ws(std::make_shared<WS>(std::move(channel)))
    , m_server(user, nullptr, m_ws, true, settings)
{
    console::printLine("upgrading");
}

void LocalConnection::onMessage(std::string text)
{
    // The lines of one message go out together.
    const console::Batch lines;
    console::printLine(text);
    const DecodedMessage decoded = decodeMessage(text);
    if (!decoded.ok()) {
        console::printLine(decoded.error);
        reply(decoded.message.msgId, 400, errorBody(unmarshalError));
        return;
    }
    console::printLine(decoded.message.msgId);
    if (!decoded.requestText) {
        reply(decoded.message.msgId, 400, errorBody(unmarshalError));
        return;
    }

    std::string result = m_server.executeQuery(*decoded.requestText);
    if (result.size() > shownResultLength)
        console::printLine("got result: " + result.substr(0, shownResultLength) + "...");
    else
        console::printLine("got result: " + result);
    reply(decoded.message.msgId, 200, std::move(result));
    console::printLine("result written");
}

void LocalConnection::onClosed(const std::string &error)
{
    console::printLine("Closing connection " + error);
    m_server.close(WSMessage{});
    m_ws->close();
    // The end of any local connection ends the service.
    std::fflush(stdout);
    std::_Exit(0);
}

void LocalConnection::reply(const std::string &msgId, unsigned status, std::string jsonData)
{
    const std::string error = m_ws->writeReply(msgId, status, std::move(jsonData));
    if (!error.empty())
        console::printLine(error);
}

} // namespace tessaro
