#include "httpclient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace tessaro {

namespace {

constexpr std::size_t bodyLimit = std::size_t(1) << 20;

struct Url
{
    bool tls = false;
    std::string authority; // as written, for the Host header
    std::string host;      // without brackets
    std::string port;
    std::string target;
};

std::optional<Url> parseUrl(const std::string &text, std::string &error)
{
    Url url;
    const auto schemeEnd = text.find("://");
    std::string scheme = schemeEnd == std::string::npos ? std::string() : text.substr(0, schemeEnd);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http" && scheme != "https") {
        error = "unsupported protocol scheme in URL";
        return std::nullopt;
    }
    url.tls = scheme == "https";

    const std::size_t start = schemeEnd + 3;
    const std::size_t end = std::min(text.find_first_of("/?#", start), text.size());
    url.authority = text.substr(start, end - start);
    if (url.authority.empty() || url.authority.find('@') != std::string::npos) {
        error = "unsupported host in URL";
        return std::nullopt;
    }

    std::string hostPort = url.authority;
    std::size_t portSeparator = std::string::npos;
    if (hostPort.front() == '[') {
        const auto close = hostPort.find(']');
        if (close == std::string::npos) {
            error = "unsupported host in URL";
            return std::nullopt;
        }
        url.host = hostPort.substr(1, close - 1);
        if (close + 1 < hostPort.size() && hostPort[close + 1] == ':')
            portSeparator = close + 1;
    } else {
        portSeparator = hostPort.rfind(':');
        url.host = hostPort.substr(0, portSeparator);
    }
    url.port = portSeparator == std::string::npos ? std::string(url.tls ? "443" : "80")
                                                  : hostPort.substr(portSeparator + 1);
    if (url.host.empty() || url.port.empty()
        || !std::all_of(url.port.begin(), url.port.end(),
                        [](unsigned char c) { return std::isdigit(c); })) {
        error = "unsupported host in URL";
        return std::nullopt;
    }

    const std::size_t fragment = std::min(text.find('#', end), text.size());
    url.target = text.substr(end, fragment - end);
    if (url.target.empty() || url.target.front() != '/')
        url.target.insert(0, "/");
    return url;
}

using Done = std::function<void(beast::error_code)>;

// Writes the request and reads the answer on a connected (and, for TLS, handshaken) stream.
template<class Stream>
void exchange(Stream &stream, http::request<http::empty_body> &request, beast::flat_buffer &buffer,
              http::response_parser<http::string_body> &parser, Done done)
{
    http::async_write(stream, request,
                      [&stream, &buffer, &parser, done](beast::error_code ec, std::size_t) {
                          if (ec)
                              return done(ec);
                          http::async_read(stream, buffer, parser,
                                           [done](beast::error_code ec, std::size_t) { done(ec); });
                      });
}

} // namespace

HttpClient::Response HttpClient::get(const std::string &urlText, std::chrono::milliseconds timeout)
{
    Response response;
    const auto url = parseUrl(urlText, response.error);
    if (!url)
        return response;

    http::request<http::empty_body> request{http::verb::get, url->target, 11};
    request.set(http::field::host, url->authority);
    request.set(http::field::user_agent, "tessaro-service");
    request.set(http::field::connection, "close");

    net::io_context context;
    tcp::resolver resolver(context);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(bodyLimit);

    bool finished = false;
    beast::error_code failure;
    std::string step;
    const Done done = [&](beast::error_code ec) {
        finished = true;
        failure = ec;
    };

    // Every step runs on this thread inside run_for: once the time is up, whatever is still
    // pending is abandoned with the context.
    std::optional<ssl::context> tlsContext;
    std::optional<beast::tcp_stream> plain;
    std::optional<beast::ssl_stream<beast::tcp_stream>> secure;
    if (url->tls) {
        tlsContext.emplace(ssl::context::tls_client);
        tlsContext->set_default_verify_paths();
        tlsContext->set_verify_mode(ssl::verify_peer);
        secure.emplace(context, *tlsContext);
        if (!SSL_set_tlsext_host_name(secure->native_handle(), url->host.c_str())) {
            response.error = "cannot set the TLS server name";
            return response;
        }
        secure->set_verify_callback(ssl::host_name_verification(url->host));
    } else {
        plain.emplace(context);
    }
    beast::tcp_stream &tcpStream = url->tls ? beast::get_lowest_layer(*secure) : *plain;

    step = "dial tcp";
    resolver.async_resolve(url->host, url->port,
                           [&](beast::error_code ec, const tcp::resolver::results_type &endpoints) {
                               if (ec)
                                   return done(ec);
                               tcpStream.async_connect(endpoints, [&](beast::error_code ec,
                                                                      const tcp::endpoint &) {
                                   if (ec)
                                       return done(ec);
                                   if (!url->tls) {
                                       step = "request";
                                       return exchange(*plain, request, buffer, parser, done);
                                   }
                                   step = "TLS handshake";
                                   secure->async_handshake(ssl::stream_base::client,
                                                           [&](beast::error_code ec) {
                                                               if (ec)
                                                                   return done(ec);
                                                               step = "request";
                                                               exchange(*secure, request, buffer,
                                                                        parser, done);
                                                           });
                               });
                           });
    context.run_for(timeout);

    if (!finished) {
        response.error = "GET: " + step + ": timed out after " + std::to_string(timeout.count())
                         + " ms";
        return response;
    }
    if (failure) {
        response.error = "GET: " + step + ": " + failure.message();
        return response;
    }
    response.status = parser.get().result_int();
    response.body = std::move(parser.get().body());
    return response;
}

} // namespace tessaro
