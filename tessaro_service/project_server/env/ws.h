#pragma once

#include "websocketchannel.h"
#include "wsmessage.h"

#include <functional>
#include <memory>
#include <string>

namespace tessaro {

// The writing side of one WebSocket connection: every frame of the connection, replies and
// pushes alike, goes through here. Frames are queued by the channel and never interleave.
class WS
{
public:
    using Logger = std::function<void(const std::string &entry)>;

    explicit WS(std::shared_ptr<WebSocketChannel> connection, Logger logger = {});

    // Sends one envelope as one text frame. Returns the error text, empty on success.
    std::string writeJSON(const WSMessage &message);
    // Sends the envelope {msgId, status, jsonData}.
    std::string writeReply(const std::string &msgId, unsigned long long status,
                           std::string jsonData);
    // Sends text that is already one encoded envelope (a reply shared by a party); the log entry,
    // when given, goes to this connection's log.
    std::string writeEncoded(std::shared_ptr<const std::string> text,
                             const std::string &logEntry = {});
    // Ends the connection without a close frame once the frames sent so far are written.
    void close();
    void closeWithCode(unsigned short code, const std::string &reason);

    const std::shared_ptr<WebSocketChannel> &connection() const { return m_connection; }

private:
    void send(std::shared_ptr<const std::string> text, std::string logEntry);

    std::shared_ptr<WebSocketChannel> m_connection;
    Logger m_logger;
};

} // namespace tessaro
