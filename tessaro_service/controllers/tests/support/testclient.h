#pragma once

#include <boost/json/value.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaro::testing {

struct HttpResult
{
    unsigned status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::string header(const std::string &name) const;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// The headers with "Authorization: Bearer <token>" added, as the local service wants them.
Headers bearer(const std::string &token, Headers headers = {});

// One plain HTTP/1.1 request to 127.0.0.1. Host defaults to "127.0.0.1:<port>".
HttpResult httpRequest(unsigned short port, const std::string &method, const std::string &target,
                       const std::string &body = {}, const Headers &headers = {});

// The same over TLS. The server's certificate is not verified: tests make their own.
HttpResult httpsRequest(unsigned short port, const std::string &method, const std::string &target,
                        const std::string &body = {}, const Headers &headers = {});

// A WebSocket client for tests, with timeouts on every wait.
class WsClient
{
public:
    WsClient();
    ~WsClient();

    // Connects to ws://127.0.0.1:<port><target>. Returns the error text, empty on success.
    std::string connect(unsigned short port, const std::string &target = "/",
                        const Headers &headers = {});
    // Connects to wss://127.0.0.1:<port><target> without verifying the certificate.
    std::string connectTls(unsigned short port, const std::string &target,
                           const Headers &headers = {});
    void ping();
    void sendText(const std::string &text);
    void sendBinary(const std::string &data);
    // The next text frame; nothing when none came in time or the connection ended.
    std::optional<std::string> receive(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Sends {"msg_id": id, "json_data": query} and returns the reply's decoded envelope.
    boost::json::value request(const std::string &msgId, const std::string &query,
                               std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void close();
    // Drops the connection without a close frame.
    void drop();
    bool isOpen() const;
    // The close code and reason the server sent, once the connection has ended.
    int closeCode() const;
    std::string closeReason() const;

private:
    struct Connection;
    template<class Stream>
    struct StreamConnection;
    std::unique_ptr<Connection> d;
};

} // namespace tessaro::testing
