#include "testclient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>

#include <algorithm>
#include <cctype>

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace tessaro::testing {

std::string HttpResult::header(const std::string &name) const
{
    for (const auto &[key, value] : headers) {
        if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return value;
    }
    return {};
}

HttpResult httpRequest(unsigned short port, const std::string &method, const std::string &target,
                       const std::string &body, const Headers &headers)
{
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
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
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    return result;
}

struct WsClient::Private {
    net::io_context io;
    websocket::stream<beast::tcp_stream> ws{io};
    beast::flat_buffer buffer;
    bool open = false;
    int closeCode = 0;
};

WsClient::WsClient()
    : d(std::make_unique<Private>())
{
}

WsClient::~WsClient()
{
    drop();
}

std::string WsClient::connect(unsigned short port, const std::string &target,
                              const Headers &headers)
{
    beast::error_code ec;
    beast::get_lowest_layer(d->ws).connect(
        tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (ec)
        return ec.message();
    d->ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type &request) {
        for (const auto &[name, value] : headers)
            request.set(name, value);
    }));
    websocket::response_type response;
    d->ws.handshake(response, "127.0.0.1:" + std::to_string(port), target, ec);
    if (ec)
        return ec.message() + " (HTTP " + std::to_string(response.result_int()) + ")";
    d->ws.read_message_max(std::uint64_t(1) << 32);
    d->open = true;
    return {};
}

void WsClient::sendText(const std::string &text)
{
    d->ws.text(true);
    beast::error_code ec;
    d->ws.write(net::buffer(text), ec);
}

void WsClient::sendBinary(const std::string &data)
{
    d->ws.binary(true);
    beast::error_code ec;
    d->ws.write(net::buffer(data), ec);
}

std::optional<std::string> WsClient::receive(std::chrono::milliseconds timeout)
{
    if (!d->open)
        return std::nullopt;
    std::optional<std::string> text;
    bool done = false;
    d->ws.async_read(d->buffer, [&](beast::error_code ec, size_t) {
        done = true;
        if (ec) {
            d->open = false;
            d->closeCode = d->ws.reason().code;
            return;
        }
        text = beast::buffers_to_string(d->buffer.data());
        d->buffer.consume(d->buffer.size());
    });
    d->io.restart();
    d->io.run_for(timeout);
    if (!done) {
        // Give up the read: cancelling leaves the stream unusable, so the connection ends.
        beast::get_lowest_layer(d->ws).cancel();
        d->io.restart();
        d->io.run();
        d->open = false;
    }
    return text;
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
    if (!d->open)
        return;
    beast::error_code ec;
    d->ws.close(websocket::close_code::normal, ec);
    d->open = false;
}

void WsClient::drop()
{
    beast::error_code ignored;
    beast::get_lowest_layer(d->ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(d->ws).socket().close(ignored);
    d->open = false;
}

bool WsClient::isOpen() const
{
    return d->open;
}

int WsClient::closeCode() const
{
    return d->closeCode;
}

} // namespace tessaro::testing
