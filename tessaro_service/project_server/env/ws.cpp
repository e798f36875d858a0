#include "ws.h"

namespace tessaro {

static const char *nilConnectionError = "ws connection is nil, not sending message";

WS::WS(std::shared_ptr<WebSocketChannel> connection, Logger logger)
    : m_connection(std::move(connection))
    , m_logger(std::move(logger))
{
}

std::string WS::writeJSON(const WSMessage &message)
{
    if (!m_connection)
        return nilConnectionError;
    std::string entry;
    if (m_logger) {
        entry = "RESPONSE " + message.msgId + " " + std::to_string(message.status) + " "
                + (message.jsonData.empty() ? std::string("null") : message.jsonData);
    }
    send(std::make_shared<const std::string>(encodeMessage(message)), std::move(entry));
    return {};
}

void WS::send(std::shared_ptr<const std::string> text, std::string logEntry)
{
    // The log records a frame once it has been written, never one that was lost.
    std::function<void()> written;
    if (m_logger && !logEntry.empty())
        written = [logger = m_logger, entry = std::move(logEntry)] { logger(entry); };
    m_connection->send(std::move(text), std::move(written));
}

std::string WS::writeReply(const std::string &msgId, unsigned long long status, std::string jsonData)
{
    WSMessage message;
    message.msgId = msgId;
    message.status = status;
    message.jsonData = std::move(jsonData);
    return writeJSON(message);
}

std::string WS::writeEncoded(std::shared_ptr<const std::string> text, const std::string &logEntry)
{
    if (!m_connection)
        return nilConnectionError;
    send(std::move(text), logEntry);
    return {};
}

void WS::close()
{
    if (m_logger)
        m_logger("CLOSING CONNECTION");
    if (m_connection)
        m_connection->close();
}

void WS::closeWithCode(unsigned short code, const std::string &reason)
{
    if (m_connection)
        m_connection->closeWithCode(code, reason);
}

} // namespace tessaro
