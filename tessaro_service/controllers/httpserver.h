#pragma once

#include "httpmessage.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tessaro {

struct HttpServerOptions
{
    std::string address = "127.0.0.1";
    unsigned short port = 0;
    // HTTPS when set: certificate chain and private key files (PEM).
    bool tls = false;
    std::string certificateFile;
    std::string privateKeyFile;
    // Time allowed to send a request's headers (and the TLS handshake).
    std::chrono::seconds headerTimeout{30};
    std::size_t bodyLimit = std::size_t(1) << 30;
    std::size_t maxFrameSize = std::size_t(64) << 20;
    // Frames to one connection that cannot be written within this time close it.
    std::chrono::seconds writeTimeout{10};
    int ioThreads = 2;
    int workerThreads = 16;
};

using RequestHandler = std::function<HttpResponse(const HttpRequest &)>;

// HTTP(S) and WebSocket server. Requests and WebSocket messages are handled on a pool of worker
// threads, so handlers may block; each connection's messages are handled one after another.
class HttpServer
{
public:
    explicit HttpServer(HttpServerOptions options);
    ~HttpServer();

    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Opens the listening socket. Returns the error text, empty on success.
    std::string listen();
    unsigned short port() const;

    // Serves until stop() is called or serving fails; returns the error text that ended it.
    std::string run(RequestHandler handler);
    void stop();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tessaro
