#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaro {

class WebSocketChannel;
class WebSocketHandler;

// One HTTP request as the routes see it, free of the network library.
struct HttpRequest
{
    std::string method;
    std::string target; // path and query as sent
    std::string path;
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool isWebSocketUpgrade = false;

    // The first header of that name (any letter case), empty when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    // The first value of a query parameter, percent-decoded; nothing when absent.
    std::optional<std::string> queryValue(std::string_view name) const;
};

// Accepts an upgraded connection: called once the WebSocket handshake has succeeded.
using WebSocketAcceptor
    = std::function<std::shared_ptr<WebSocketHandler>(std::shared_ptr<WebSocketChannel>)>;

struct HttpResponse
{
    unsigned status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Set by a handler that takes the connection over as a WebSocket. When the request is no
    // proper handshake, the client is answered with an HTTP error and webSocketFailed is called.
    WebSocketAcceptor webSocketAccept;
    std::function<void(const std::string &error)> webSocketFailed;

    void setHeader(std::string name, std::string value);
};

} // namespace tessaro
