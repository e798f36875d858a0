#include "testclient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/json.hpp>

#include <algorithm>
#include <cctype>
#include <type_traits>

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace tessaro::testing {

namespace {

using TlsStream = beast::ssl_stream<beast::tcp_stream>;

ssl::context &clientTlsContext()
{
    static ssl::context context = [] {
        ssl::context created(ssl::context::tls_client);
        created.set_verify_mode(ssl::verify_none);
        return created;
    }();
    return context;
}

template<class Stream>
HttpResult exchange(Stream &stream, unsigned short port, const std::string &method,
                    const std::string &target, const std::string &body, const Headers &headers)
{
    http::request<http::string_body> request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    for (const auto &[name, value] : headers)
        request.set(name, value);
    request.body() = body;
    request.prepare_payload();
    http::write(stream, request);

    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(std::uint64_t(4) << 30);
    http::read(stream, buffer, parser);
    auto response = parser.release();

    HttpResult result;
    result.status = response.result_int();
    for (const auto &field : response)
        result.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    result.body = std::move(response.body());
    return result;
}

} // namespace

std::string HttpResult::header(const std::string &name) const
{
    for (const auto &[key, value] : headers) {
        if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return value;
    }
    return {};
}

Headers bearer(const std::string &token, Headers headers)
{
    headers.emplace_back("Authorization", "Bearer " + token);
    return headers;
}

HttpResult httpRequest(unsigned short port, const std::string &method, const std::string &target,
                       const std::string &body, const Headers &headers)
{
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    HttpResult result = exchange(stream, port, method, target, body, headers);
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    return result;
}

HttpResult httpsRequest(unsigned short port, const std::string &method, const std::string &target,
                        const std::string &body, const Headers &headers)
{
    net::io_context io;
    TlsStream stream(io, clientTlsContext());
    beast::get_lowest_layer(stream).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    stream.handshake(ssl::stream_base::client);
    HttpResult result = exchange(stream, port, method, target, body, headers);
    beast::error_code ignored;
    beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
    return result;
}

// One client connection, plain or over TLS.
struct WsClient::Connection
{
    virtual ~Connection() = default;
    virtual std::string handshake(unsigned short port, const std::string &target,
                                  const Headers &headers)
        = 0;
    virtual void write(const std::string &data, bool text) = 0;
    virtual void ping() = 0;
    virtual std::optional<std::string> receive(std::chrono::milliseconds timeout) = 0;
    virtual void close() = 0;
    virtual void drop() = 0;

    net::io_context io;
    beast::flat_buffer buffer;
    bool open = false;
    int closeCode = 0;
    std::string closeReason;
};

template<class Stream>
struct WsClient::StreamConnection final : WsClient::Connection
{
    static constexpr bool tls = std::is_same_v<Stream, TlsStream>;

    StreamConnection()
        : ws(makeStream())
    {
    }

    websocket::stream<Stream, false> makeStream()
    {
        if constexpr (tls)
            return websocket::stream<Stream, false>(io, clientTlsContext());
        else
            return websocket::stream<Stream, false>(io);
    }

    std::string handshake(unsigned short port, const std::string &target,
                          const Headers &headers) override
    {
        beast::error_code ec;
        beast::get_lowest_layer(ws).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port),
                                            ec);
        if (ec)
            return ec.message();
        if constexpr (tls) {
            ws.next_layer().handshake(ssl::stream_base::client, ec);
            if (ec)
                return "TLS: " + ec.message();
        }
        ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type &request) {
            for (const auto &[name, value] : headers)
                request.set(name, value);
        }));
        websocket::response_type response;
        ws.handshake(response, "127.0.0.1:" + std::to_string(port), target, ec);
        if (ec)
            return ec.message() + " (HTTP " + std::to_string(response.result_int()) + ")";
        ws.read_message_max(std::uint64_t(1) << 32);
        open = true;
        return {};
    }

    void write(const std::string &data, bool text) override
    {
        ws.text(text);
        beast::error_code ec;
        ws.write(net::buffer(data), ec);
    }

    void ping() override
    {
        beast::error_code ec;
        ws.ping({}, ec);
    }

    std::optional<std::string> receive(std::chrono::milliseconds timeout) override
    {
        if (!open)
            return std::nullopt;
        std::optional<std::string> text;
        bool done = false;
        ws.async_read(buffer, [&](beast::error_code ec, size_t) {
            done = true;
            if (ec) {
                open = false;
                closeCode = ws.reason().code;
                closeReason.assign(ws.reason().reason.data(), ws.reason().reason.size());
                return;
            }
            text = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
        });
        io.restart();
        io.run_for(timeout);
        if (!done) {
            // Give up the read: cancelling leaves the stream unusable, so the connection ends.
            beast::get_lowest_layer(ws).cancel();
            io.restart();
            io.run();
            open = false;
        }
        return text;
    }

    void close() override
    {
        if (!open)
            return;
        beast::error_code ec;
        ws.close(websocket::close_code::normal, ec);
        open = false;
    }

    void drop() override
    {
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws).socket().close(ignored);
        open = false;
    }

    websocket::stream<Stream, false> ws;
};

WsClient::WsClient() = default;

WsClient::~WsClient()
{
    drop();
}

std::string WsClient::connect(unsigned short port, const std::string &target, const Headers &headers)
{
    d = std::make_unique<StreamConnection<beast::tcp_stream>>();
    return d->handshake(port, target, headers);
}

std::string WsClient::connectTls(unsigned short port, const std::string &target,
                                 const Headers &headers)
{
    d = std::make_unique<StreamConnection<TlsStream>>();
    return d->handshake(port, target, headers);
}

void WsClient::sendText(const std::string &text)
{
    if (d)
        d->write(text, true);
}

void WsClient::sendBinary(const std::string &data)
{
    if (d)
        d->write(data, false);
}

void WsClient::ping()
{
    if (d)
        d->ping();
}

std::optional<std::string> WsClient::receive(std::chrono::milliseconds timeout)
{
    return d ? d->receive(timeout) : std::nullopt;
}

boost::json::value WsClient::request(const std::string &msgId, const std::string &query,
                                     std::chrono::milliseconds timeout)
{
    boost::json::object envelope;
    envelope["msg_id"] = msgId;
    envelope["json_data"] = query;
    sendText(boost::json::serialize(envelope));
    const auto reply = receive(timeout);
    if (!reply)
        return nullptr;
    boost::json::error_code ec;
    auto value = boost::json::parse(*reply, ec);
    return ec ? boost::json::value(nullptr) : value;
}

void WsClient::close()
{
    if (d)
        d->close();
}

void WsClient::drop()
{
    if (d)
        d->drop();
}

bool WsClient::isOpen() const
{
    return d && d->open;
}

int WsClient::closeCode() const
{
    return d ? d->closeCode : 0;
}

std::string WsClient::closeReason() const
{
    return d ? d->closeReason : std::string();
}

} // namespace tessaro::testing
