#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace tessaro {

// The server side of one upgraded WebSocket connection. Safe to call from any thread: frames are
// queued and written one at a time, in the order they were sent.
class WebSocketChannel
{
public:
    virtual ~WebSocketChannel() = default;

    // Queues one text frame.
    virtual void send(std::shared_ptr<const std::string> text) = 0;
    // Drops the network connection without a close frame.
    virtual void close() = 0;
    // Sends a close frame with this code once the queued frames are written.
    virtual void closeWithCode(unsigned short code, std::string reason) = 0;
    // Closes the connection unless touchDeadline() is called within this time again and again.
    virtual void armDeadline(std::chrono::milliseconds timeout) = 0;
    virtual void touchDeadline() = 0;
    virtual std::string remoteAddress() const = 0;
};

// What the server calls for one connection. Messages are handed over one at a time: the next
// frame is read only after onMessage has returned, so a connection's requests run in order.
class WebSocketHandler
{
public:
    virtual ~WebSocketHandler() = default;

    // Runs on a worker thread; may block.
    virtual void onMessage(std::string text) = 0;
    // A ping arrived.
    virtual void onPing() {}
    // The connection ended (the peer closed it, a read failed, or it was closed from our side).
    virtual void onClosed(const std::string &error) = 0;
};

} // namespace tessaro
