#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tessaro {

// The server side of one upgraded WebSocket connection. Safe to call from any thread: frames are
// queued and written one at a time, in the order they were sent.
class WebSocketChannel
{
public:
    virtual ~WebSocketChannel() = default;

    // Queues one text frame; written, when given, is called (on a network thread) once the frame
    // has been written, and never when it could not be.
    virtual void send(std::shared_ptr<const std::string> text, std::function<void()> written = {})
        = 0;
    // Ends the network connection without a close frame once the queued frames are written.
    virtual void close() = 0;
    // Sends a close frame with this code once the queued frames are written.
    virtual void closeWithCode(unsigned short code, std::string reason) = 0;
    // Closes the connection unless touchDeadline() is called within this time again and again.
    virtual void armDeadline(std::chrono::milliseconds timeout) = 0;
    virtual void touchDeadline() = 0;
    virtual std::string remoteAddress() const = 0;
    // Runs task on a worker after the messages handed to the handler so far, one at a time
    // with them.
    virtual void post(std::function<void()> task) = 0;
};

// What the server calls for one connection. Messages are handed over one at a time, in order.
// Unless the handler reads ahead, the next frame is read only after onMessage has returned;
// reading ahead, the connection goes on reading (and answering pings) while a message runs.
class WebSocketHandler
{
public:
    virtual ~WebSocketHandler() = default;

    virtual bool readsAhead() const { return false; }

    // Runs on a worker thread; may block.
    virtual void onMessage(std::string text) = 0;
    // A ping arrived.
    virtual void onPing() {}
    // The connection ended (the peer closed it, a read failed, or it was closed from our side).
    // Comes after every message; frames sent from here are still written when the socket can
    // take them.
    virtual void onClosed(const std::string &error) = 0;
};

} // namespace tessaro
