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
    // Time allowed to send a request's headers (and the TLS handshake), and again its body.
    std::chrono::seconds headerTimeout{30};
    std::size_t maxFrameSize = std::size_t(64) << 20;
    // Frames to one connection that cannot be written within this time close it; zero waits
    // for the reader however long it takes.
    std::chrono::seconds writeTimeout{10};
    // How long to wait before accepting again when the process is out of file descriptors.
    std::chrono::milliseconds acceptBackoff{100};
    int ioThreads = 2;
    int workerThreads = 16;
};

using RequestHandler = std::function<HttpResponse(const HttpRequest &)>;
// The largest body a request for this method and path may carry; a larger one is refused with
// 413 before it is read.
using BodyLimit = std::function<std::size_t(const std::string &method, const std::string &path)>;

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
    // Without a body limit no request may carry a body.
    std::string run(RequestHandler handler, BodyLimit bodyLimit = {});
    void stop();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tessaro
