/*
 * Accepts TCP connections, wraps them in TLS when configured, and carries each one through HTTP
 * requests and, if a handler asks for it, on into a WebSocket. Network operations complete on a
 * strand per connection, driven by the I/O threads, while request and message handlers run on a
 * separate worker pool and post their results back to that strand. Completion handlers hold a
 * shared pointer to their session, so a session lives while it has work pending or someone keeps
 * its channel. listen() has to succeed before run(), which then blocks until stop().
 */
#include "httpserver.h"

#include "console.h"
#include "websocketchannel.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <malloc.h>

#include <deque>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace tessaro {

namespace {

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;
using Request = http::request<http::string_body>;

// What every session of one server shares.
struct ServerCore
{
    HttpServerOptions options;
    RequestHandler handler;
    // May be empty, in which case onHeader takes the limit as 0 and refuses requests that carry a
    // body.
    BodyLimit bodyLimit;
    // Only a reference: the pool belongs to HttpServer::Private, so it must outlive the tasks that
    // sessions post to it.
    net::thread_pool &workers;
};

// A read buffer that grew past this for one large frame is given back once the frame is read.
constexpr size_t keptReadBuffer = 64 * 1024;
// A connection that reads ahead stops reading while this much of its input waits to run.
constexpr size_t maxWaitingMessages = 64;
// 64 shifted left by 20 bits is 67,108,864 bytes, or 64 MiB.
constexpr size_t maxWaitingBytes = size_t(64) << 20;

// The connection whose message runs on this worker and answers in turn (see WebSocketSession).
thread_local const void *t_answering = nullptr;

std::string pathOf(beast::string_view target)
{
    return std::string(target.substr(0, target.find('?')));
}

// Takes the body out of the request but leaves its header in place, because HttpSession::answer
// still needs that for the upgrade check, the WebSocket handshake and the keep-alive decision.
HttpRequest toHttpRequest(Request &request)
{
    HttpRequest converted;
    converted.method = std::string(request.method_string());
    converted.target = std::string(request.target());
    // "/a?b=1" gives the path "/a" and the query "b=1"; without a '?' the path is the whole target
    // and the query stays empty.
    const auto question = converted.target.find('?');
    converted.path = converted.target.substr(0, question);
    if (question != std::string::npos)
        converted.query = converted.target.substr(question + 1);
    for (const auto &field : request)
        converted.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    converted.body = std::move(request.body());
    request.body().clear();
    converted.isWebSocketUpgrade = websocket::is_upgrade(request);
    return converted;
}

// One upgraded connection: one read at a time, one outgoing queue with one write in flight, all
// on the connection's strand. Its messages run on the workers one after another, in order, on a
// strand of their own, so a connection waiting for its turn holds no worker.
// A connection that does not read ahead answers in turn: the next frame is read only after a
// message has run, so what the message sends from its worker goes back to the connection's
// strand together with its end, in one hand-off, in the order sent.
template<class NextLayer>
class WebSocketSession final :
    public WebSocketChannel,
    public std::enable_shared_from_this<WebSocketSession<NextLayer>>
{
public:
    // Both timers take the stream's executor, so their handlers run on the connection's strand and
    // need no lock. m_serial is built from m_core, which therefore has to be declared before it.
    WebSocketSession(NextLayer stream, std::shared_ptr<const ServerCore> core,
                     WebSocketAcceptor acceptor, std::function<void(const std::string &)> failed)
        : m_ws(std::move(stream))
        , m_core(std::move(core))
        , m_acceptor(std::move(acceptor))
        , m_failed(std::move(failed))
        , m_deadline(m_ws.get_executor())
        , m_writeDeadline(m_ws.get_executor())
        , m_serial(m_core->workers.get_executor())
    {
        // Read once here and never changed, so remoteAddress() can be called from any thread, even
        // after the socket has closed. It stays empty if the peer is already gone.
        beast::error_code ec;
        const auto endpoint = beast::get_lowest_layer(m_ws).socket().remote_endpoint(ec);
        if (!ec)
            m_remote = endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
    }

    void start(Request request)
    {
        // The WebSocket stream keeps its own timeouts; a timer left over from the HTTP phase would
        // cut the connection in the middle of its use.
        beast::get_lowest_layer(m_ws).expires_never();
        websocket::stream_base::timeout timeout;
        // Beast applies this limit to the closing handshake as well as the opening one.
        timeout.handshake_timeout = m_core->options.headerTimeout;
        // A quiet connection is not ended by Beast; a limit on silence exists only once
        // armDeadline() has been called.
        timeout.idle_timeout = websocket::stream_base::none();
        timeout.keep_alive_pings = false;
        m_ws.set_option(timeout);
        m_ws.read_message_max(m_core->options.maxFrameSize);
        // The callback is stored inside m_ws, so capturing a shared pointer here would make the
        // session own itself. Pings reach the handler on the connection's strand, not in turn with
        // its messages, and m_handler is null before the accept and after finish().
        m_ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::ping && m_handler)
                m_handler->onPing();
        });
        m_ws.async_accept(request, [self = this->shared_from_this()](beast::error_code ec) {
            self->onAccepted(ec);
        });
    }

    void send(std::shared_ptr<const std::string> text, std::function<void()> written) override
    {
        // Only the worker that runs this connection's message gets here, so m_answers needs no
        // lock. Calls from other threads, from posted tasks or from a handler that reads ahead go
        // to the strand one by one. In both cases written runs on the strand after a successful
        // write, and not at all if the text is discarded.
        if (t_answering == this) {
            m_answers.push_back({std::move(text), std::nullopt, std::move(written)});
            return;
        }
        net::post(m_ws.get_executor(), [self = this->shared_from_this(), text = std::move(text),
                                        written = std::move(written)]() mutable {
            self->enqueue({std::move(text), std::nullopt, std::move(written)});
        });
    }

    void close() override
    {
        // takeAnswers() runs now, on the calling thread, so that texts the current message sent
        // before close() are queued ahead of it instead of arriving after the socket is gone.
        net::post(m_ws.get_executor(),
                  [self = this->shared_from_this(), answers = takeAnswers()]() mutable {
                      self->enqueueAll(answers);
                      if (self->m_queue.empty())
                          self->dropConnection();
                      else
                          self->m_closeWhenWritten = true;
                  });
    }

    void closeWithCode(unsigned short code, std::string reason) override
    {
        net::post(m_ws.get_executor(), [self = this->shared_from_this(), answers = takeAnswers(),
                                        code, reason = std::move(reason)]() mutable {
            self->enqueueAll(answers);
            // The close frame queues behind the texts already sent, and enqueue() turns away
            // whatever comes after it.
            self->enqueue({nullptr,
                           websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                           {}});
        });
    }

    void post(std::function<void()> task) override
    {
        // Shares m_serial with the messages, so a task never overlaps one of them or onClosed().
        // The handler can thus keep its state without locks as long as it is touched from there
        // alone.
        net::post(m_serial, [task = std::move(task)] { runGuarded(task); });
    }

    void armDeadline(std::chrono::milliseconds timeout) override
    {
        // The interval and the timer belong to the strand, so callers on other threads go through
        // it.
        net::post(m_ws.get_executor(), [self = this->shared_from_this(), timeout] {
            self->m_deadlineInterval = timeout;
            self->restartDeadline();
        });
    }

    void touchDeadline() override
    {
        net::post(m_ws.get_executor(), [self = this->shared_from_this()] {
            // An interval of 0 means that no deadline was ever armed, and touching it then has no
            // effect.
            if (self->m_deadlineInterval.count() > 0)
                self->restartDeadline();
        });
    }

    std::string remoteAddress() const override { return m_remote; }

private:
    // One queue entry is either a text or a close frame: when close is set, text is null and is
    // not looked at.
    struct Outgoing
    {
        std::shared_ptr<const std::string> text;
        std::optional<websocket::close_reason> close;
        std::function<void()> written;
    };

    // Nothing a message does may end the service: a failure costs that message alone.
    static void runGuarded(const std::function<void()> &task)
    {
        try {
            task();
        } catch (const std::exception &error) {
            console::printLine(std::string("RECOVERED FROM CRASH: ") + error.what());
        }
    }

    void onAccepted(beast::error_code ec)
    {
        // No handler exists yet and nothing has been read, so returning lets the session go, and
        // the socket with it.
        if (ec) {
            if (m_failed)
                m_failed(ec.message());
            return;
        }
        // Runs on the connection's strand, so a slow acceptor holds up an I/O thread. Clearing
        // m_acceptor afterwards frees whatever it captured for the rest of the connection's life.
        m_handler = m_acceptor(this->shared_from_this());
        m_acceptor = nullptr;
        if (!m_handler) {
            dropConnection();
            return;
        }
        // Fetched once before the first read, so the workers can look at m_readsAhead later
        // without synchronisation.
        m_readsAhead = m_handler->readsAhead();
        read();
    }

    void read()
    {
        // Both onRead() and the end of a message may ask for the next frame, but Beast allows one
        // outstanding read per stream; the flag makes the second request harmless.
        if (m_finished || m_reading)
            return;
        m_reading = true;
        m_ws.async_read(m_buffer, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            self->onRead(ec);
        });
    }

    void onRead(beast::error_code ec)
    {
        m_reading = false;
        // The deadline may have ended the reading while this read was pending; its frame is then
        // discarded, since onClosed() is already on its way.
        if (m_finished)
            return;
        if (ec) {
            finish(ec == websocket::error::closed ? "websocket: close frame received"
                                                  : ec.message());
            return;
        }
        std::string text = beast::buffers_to_string(m_buffer.data());
        // Each read appends to the buffer, so the frame must be consumed or the next message would
        // begin with this one's text.
        m_buffer.consume(m_buffer.size());
        if (m_buffer.capacity() > keptReadBuffer)
            m_buffer.shrink_to_fit();
        const size_t size = text.size();
        // Both counters change on the strand alone: up here, and down in the hand-off after the
        // message has run.
        ++m_waiting;
        m_waitingBytes += size;
        // The handler is captured on its own because finish() moves m_handler away, possibly while
        // messages are still waiting on m_serial.
        net::post(m_serial, [self = this->shared_from_this(), handler = m_handler,
                             text = std::move(text), size]() mutable {
            // Marks this thread as the one answering, which makes send() collect into m_answers
            // instead of posting each text.
            if (!self->m_readsAhead)
                t_answering = self.get();
            runGuarded([&] { handler->onMessage(std::move(text)); });
            // The thread returns to the pool and will serve other connections and posted tasks; a
            // mark left behind would send their texts into m_answers at the wrong time.
            t_answering = nullptr;
            // Reached even when the message threw, so what it sent before failing still goes out.
            std::vector<Outgoing> answers = std::move(self->m_answers);
            self->m_answers.clear();
            // The copies and parses of a large frame leave free memory inside the allocator's
            // heaps; it goes back to the system at once.
            if (size > keptReadBuffer)
                malloc_trim(0);
            net::post(self->m_ws.get_executor(),
                      [self, size, answers = std::move(answers)]() mutable {
                          // The answers are queued before the next read starts, which keeps
                          // replies in the order of their requests.
                          self->enqueueAll(answers);
                          --self->m_waiting;
                          self->m_waitingBytes -= size;
                          // With 64 messages waiting no read is started; when one ends, the count
                          // is 63 and reading resumes here.
                          if (!self->m_readsAhead || self->mayReadAhead())
                              self->read();
                      });
        });
        if (m_readsAhead && mayReadAhead())
            read();
    }

    // Checked before a read, when the size of the next frame is unknown, so the byte bound can be
    // passed by one frame: with 63 MiB waiting, a 10 MiB frame is still read if maxFrameSize
    // allows it, and reading stops at 73 MiB.
    bool mayReadAhead() const
    {
        return m_waiting < maxWaitingMessages && m_waitingBytes < maxWaitingBytes;
    }

    // The read side has ended: the handler hears of it after its messages. The socket stays
    // open for what the handler still sends; it ends when the handler closes the connection.
    void finish(const std::string &error)
    {
        // A failed read and a missed deadline can both arrive here; the first one wins, so
        // onClosed() is posted once.
        if (m_finished)
            return;
        m_finished = true;
        m_deadline.cancel();
        // Posting to m_serial puts onClosed() behind the messages already waiting. Moving
        // m_handler out also breaks the ownership cycle that exists when the handler keeps its
        // channel.
        net::post(m_serial, [handler = std::move(m_handler), error] {
            runGuarded([&] { handler->onClosed(error); });
        });
    }

    // What the running message has sent so far, when called from it; nothing otherwise.
    std::vector<Outgoing> takeAnswers()
    {
        std::vector<Outgoing> answers;
        // Off the answering worker m_answers must not be touched, since another thread may be
        // filling it.
        if (t_answering == this)
            answers.swap(m_answers);
        return answers;
    }

    void enqueueAll(std::vector<Outgoing> &answers)
    {
        for (Outgoing &outgoing : answers)
            enqueue(std::move(outgoing));
    }

    void enqueue(Outgoing outgoing)
    {
        // Once the socket is dropped or a close frame is queued, the entry is discarded silently
        // and its written callback does not run.
        if (m_dropped || m_closeQueued)
            return;
        m_closeQueued = outgoing.close.has_value();
        m_queue.push_back(std::move(outgoing));
        // The entry being written stays at the front until onWritten(), so a size of 1 means that
        // nothing was in flight. A second entry makes the size 2 and waits for onWritten() to
        // start it.
        if (m_queue.size() == 1)
            writeNext();
    }

    void writeNext()
    {
        // Appending to a deque does not move its elements, so this reference and the text buffer
        // handed to the write stay valid while more is queued.
        Outgoing &next = m_queue.front();
        // Without a write timeout (a local client), a reply waits for its reader however long.
        if (m_core->options.writeTimeout.count() > 0) {
            m_writeDeadline.expires_after(m_core->options.writeTimeout);
            // The wait also ends when the timer is cancelled after a finished write, but then with
            // an error, and the connection is left alone.
            m_writeDeadline.async_wait([self = this->shared_from_this()](beast::error_code ec) {
                if (!ec)
                    self->dropConnection();
            });
        }
        if (next.close) {
            // The operation also waits for the peer's close frame, so the write deadline, if there
            // is one, covers a peer that never replies.
            m_ws.async_close(*next.close, [self = this->shared_from_this()](beast::error_code) {
                self->m_writeDeadline.cancel();
                self->m_queue.clear();
            });
            return;
        }
        m_ws.text(true);
        m_ws.async_write(net::buffer(*next.text),
                         [self = this->shared_from_this()](beast::error_code ec, size_t) {
                             self->onWritten(ec);
                         });
    }

    void onWritten(beast::error_code ec)
    {
        m_writeDeadline.cancel();
        if (ec) {
            // The remaining texts can no longer be delivered, and dropConnection() makes enqueue()
            // refuse further ones.
            m_queue.clear();
            dropConnection();
            return;
        }
        if (m_queue.front().written)
            m_queue.front().written();
        // Popped only now because the write was using this entry's text; the next write may start
        // once it is gone.
        m_queue.pop_front();
        if (!m_queue.empty())
            writeNext();
        else if (m_closeWhenWritten)
            dropConnection();
    }

    // A missed deadline ends the reading like a failed read; what the handler sends after it
    // still goes out before the connection is closed.
    void restartDeadline()
    {
        // Setting a new expiry cancels the earlier wait, whose handler then sees an error and does
        // nothing. With an interval of 60 seconds, a touch at second 50 moves the deadline to
        // second 110.
        m_deadline.expires_after(m_deadlineInterval);
        m_deadline.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (!ec)
                self->finish("read deadline exceeded: i/o timeout");
        });
    }

    // Closes the socket without a closing handshake. Pending reads and writes then complete with
    // an error, and a failed read leads to finish(), which tells the handler. The queue is left
    // alone because a write in flight still refers to its front entry; onWritten() clears it.
    void dropConnection()
    {
        m_dropped = true;
        m_writeDeadline.cancel();
        beast::error_code ignored;
        auto &socket = beast::get_lowest_layer(m_ws).socket();
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    // The false argument builds the stream without support for per-message compression.
    websocket::stream<NextLayer, false> m_ws;
    std::shared_ptr<const ServerCore> m_core;
    WebSocketAcceptor m_acceptor;
    std::function<void(const std::string &)> m_failed;
    std::shared_ptr<WebSocketHandler> m_handler;
    beast::flat_buffer m_buffer;
    std::deque<Outgoing> m_queue;
    // What the running message sends while it answers in turn; only its worker touches it.
    std::vector<Outgoing> m_answers;
    net::steady_timer m_deadline;
    net::steady_timer m_writeDeadline;
    net::strand<net::thread_pool::executor_type> m_serial;
    std::chrono::milliseconds m_deadlineInterval{0};
    std::string m_remote;
    size_t m_waiting = 0;
    size_t m_waitingBytes = 0;
    bool m_readsAhead = false;
    bool m_reading = false;
    // Concerns the reading side only: texts are still written after it is set, until m_dropped or
    // m_closeQueued stops them.
    bool m_finished = false;
    bool m_dropped = false;
    bool m_closeQueued = false;
    bool m_closeWhenWritten = false;
};

// Reads requests one after another on one connection and answers each in turn; hands the
// connection to a WebSocketSession when a handler accepts an upgrade.
template<class Stream>
class HttpSession final : public std::enable_shared_from_this<HttpSession<Stream>>
{
public:
    HttpSession(Stream stream, std::shared_ptr<const ServerCore> core)
        : m_stream(std::move(stream))
        , m_core(std::move(core))
    {
    }

    void start()
    {
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            // Bounds the TLS handshake, so a client that connects and stays silent does not hold
            // its socket for ever.
            beast::get_lowest_layer(m_stream).expires_after(m_core->options.headerTimeout);
            m_stream.async_handshake(ssl::stream_base::server,
                                     [self = this->shared_from_this()](beast::error_code ec) {
                                         if (!ec)
                                             self->readHeader();
                                     });
        } else {
            readHeader();
        }
    }

private:
    void readHeader()
    {
        // A parser handles one message only, so each request gets a new one. m_buffer is kept, as
        // it may already hold the start of the client's next request.
        m_parser.emplace();
        // The route decides once the header is in.
        m_parser->body_limit(boost::none);
        // On a kept-alive connection this is also the longest pause allowed between an answer and
        // the next request header.
        beast::get_lowest_layer(m_stream).expires_after(m_core->options.headerTimeout);
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = this->shared_from_this()](beast::error_code ec, size_t) {
                                    self->onHeader(ec);
                                });
    }

    void onHeader(beast::error_code ec)
    {
        if (ec)
            return shutdown();
        // Bounded before anything is buffered: a route takes only the body it needs, and a
        // body must arrive within the time allowed for headers.
        const auto &header = m_parser->get();
        const std::uint64_t limit = m_core->bodyLimit
                                        ? m_core->bodyLimit(std::string(header.method_string()),
                                                            pathOf(header.target()))
                                        : 0;
        // With a limit of 1024, a declared length of 2000 is refused before the body is read. A
        // chunked body declares no length, counts as 0 here and is caught by the parser's limit,
        // which brings onRead() the body_limit error.
        if (m_parser->content_length().value_or(0) > limit)
            return refuseBody();
        m_parser->body_limit(limit);
        beast::get_lowest_layer(m_stream).expires_after(m_core->options.headerTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = this->shared_from_this()](beast::error_code ec, size_t) {
                             self->onRead(ec);
                         });
    }

    void refuseBody()
    {
        auto response
            = std::make_shared<http::response<http::string_body>>(http::status::payload_too_large,
                                                                  11);
        response->body() = "request body too large\n";
        // The rest of the body may still be arriving and would be taken for the next request, so
        // the connection ends with this answer.
        response->keep_alive(false);
        response->prepare_payload();
        write(response);
    }

    void onRead(beast::error_code ec)
    {
        if (ec == http::error::body_limit)
            return refuseBody();
        if (ec)
            return shutdown();
        // The handler may take as long as it needs; a running timer could otherwise close the
        // stream before the answer is written.
        beast::get_lowest_layer(m_stream).expires_never();
        auto request = std::make_shared<Request>(m_parser->release());
        auto converted = std::make_shared<HttpRequest>(toHttpRequest(*request));
        // Handlers may block, so they run on the pool and leave the I/O threads free for other
        // connections. No further read is started meanwhile, which keeps one request in progress
        // per connection.
        net::post(m_core->workers, [self = this->shared_from_this(), request, converted] {
            auto response = std::make_shared<HttpResponse>();
            try {
                *response = self->m_core->handler(*converted);
            } catch (const std::exception &error) {
                console::printLine(std::string("RECOVERED FROM CRASH: ") + error.what());
                // When the handler throws, nothing was assigned to response, so these lines fill
                // in a fresh default object.
                response->status = 500;
                response->setHeader("Content-Type", "text/plain; charset=utf-8");
                response->body = "500 internal server error\n";
            }
            // The stream may be used on its own strand only, so the worker hands the answer back
            // instead of writing it.
            net::post(self->m_stream.get_executor(),
                      [self, request, response] { self->answer(request, response); });
        });
    }

    void answer(const std::shared_ptr<Request> &request,
                const std::shared_ptr<HttpResponse> &response)
    {
        if (response->webSocketAccept) {
            if (websocket::is_upgrade(*request)) {
                // The stream moves into the new session, so this one must not touch m_stream
                // again; returning without starting another operation lets it expire.
                std::make_shared<WebSocketSession<Stream>>(std::move(m_stream), m_core,
                                                           std::move(response->webSocketAccept),
                                                           std::move(response->webSocketFailed))
                    ->start(std::move(*request));
                return;
            }
            response->status = 400;
            // Headers the handler chose for a successful upgrade do not belong on the error
            // answer.
            response->headers.clear();
            response->setHeader("Content-Type", "text/plain; charset=utf-8");
            response->body = "Bad Request\n";
            if (response->webSocketFailed)
                response->webSocketFailed("websocket upgrade failed: not a WebSocket handshake");
        }

        auto message = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(
                                                                               response->status),
                                                                           request->version());
        for (auto &[name, value] : response->headers)
            message->set(name, value);
        message->body() = std::move(response->body);
        message->keep_alive(request->keep_alive());
        // Derives Content-Length from the body, so it has to come after the body is in place.
        message->prepare_payload();
        write(message);
    }

    void write(const std::shared_ptr<http::response<http::string_body>> &message)
    {
        // A fixed bound for the whole answer; options.writeTimeout applies to WebSocket writes
        // only.
        beast::get_lowest_layer(m_stream).expires_after(std::chrono::minutes(10));
        // The lambda keeps message alive, because the write refers to it until it completes.
        http::async_write(m_stream, *message,
                          [self = this->shared_from_this(), message](beast::error_code ec, size_t) {
                              if (ec || !message->keep_alive())
                                  return self->shutdown();
                              // The next request is read only after this answer has gone out, so
                              // requests sent back to back are answered in order.
                              self->readHeader();
                          });
    }

    void shutdown()
    {
        beast::error_code ignored;
        // Ends the sending side only; the socket itself closes when the last reference to the
        // session goes.
        beast::get_lowest_layer(m_stream).socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    Stream m_stream;
    std::shared_ptr<const ServerCore> m_core;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
};

} // namespace

struct HttpServer::Private
{
    // The pool size is read from the options member, since serverOptions has been moved from by
    // then; options must stay declared before workers. A setting of 0 or -3 still gives one
    // thread.
    explicit Private(HttpServerOptions serverOptions)
        : options(std::move(serverOptions))
        , workers(static_cast<size_t>(std::max(1, options.workerThreads)))
    {
    }

    void accept()
    {
        // Each connection gets a strand of its own, so its handlers never overlap even though
        // several threads run io. One accept is pending at a time, and each path that goes on
        // starts the next one.
        acceptor.async_accept(net::make_strand(io), [this](beast::error_code ec,
                                                           tcp::socket socket) {
            if (ec) {
                // stop() closes the acceptor, and that ends the chain of accepts.
                if (!acceptor.is_open())
                    return;
                // Out of descriptors the waiting connection stays ready: trying again at once
                // would spin, so wait for some to be freed.
                if (ec == net::error::no_descriptors
                    || ec == boost::system::errc::too_many_files_open_in_system
                    || ec == net::error::no_buffer_space || ec == net::error::no_memory) {
                    backoff.expires_after(options.acceptBackoff);
                    backoff.async_wait([this](beast::error_code) {
                        if (acceptor.is_open())
                            accept();
                    });
                    return;
                }
                // Other errors concern the single connection that failed, so accepting goes on at
                // once.
                accept();
                return;
            }
            // Small answers leave at once instead of waiting to be merged with later data. A
            // failure here is ignored, as the connection works without the option.
            socket.set_option(tcp::no_delay(true), ec);
            if (tlsContext) {
                std::make_shared<HttpSession<TlsStream>>(TlsStream(beast::tcp_stream(
                                                                       std::move(socket)),
                                                                   *tlsContext),
                                                         core)
                    ->start();
            } else {
                std::make_shared<HttpSession<PlainStream>>(beast::tcp_stream(std::move(socket)),
                                                           core)
                    ->start();
            }
            accept();
        });
    }

    HttpServerOptions options;
    // Declared before the acceptor and the timer, which are built from it and must be destroyed
    // first.
    net::io_context io;
    tcp::acceptor acceptor{io};
    net::steady_timer backoff{io};
    net::thread_pool workers;
    std::optional<ssl::context> tlsContext;
    std::shared_ptr<const ServerCore> core;
};

HttpServer::HttpServer(HttpServerOptions options)
    : d(std::make_unique<Private>(std::move(options)))
{
}

HttpServer::~HttpServer()
{
    stop();
    // Running tasks still use the pool, the core and the streams' executors, so they have to end
    // before Private is destroyed. run() must have returned by then too, since it works on the
    // same object.
    d->workers.join();
}

std::string HttpServer::listen()
{
    beast::error_code ec;
    // Accepts a literal IPv4 or IPv6 address only; a host name such as "localhost" is reported as
    // an error.
    const auto address = net::ip::make_address(d->options.address, ec);
    if (ec)
        return "listen tcp " + d->options.address + ": " + ec.message();
    const tcp::endpoint endpoint(address, d->options.port);
    const std::string where = "listen tcp " + d->options.address + ":"
                              + std::to_string(d->options.port) + ": ";
    d->acceptor.open(endpoint.protocol(), ec);
    if (ec)
        return where + ec.message();
    // Lets the port be bound again while old connections of an earlier run are still winding down.
    // Its result is overwritten by bind(), which reports the errors that matter.
    d->acceptor.set_option(net::socket_base::reuse_address(true), ec);
    d->acceptor.bind(endpoint, ec);
    if (ec)
        return where + ec.message();
    d->acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec)
        return where + ec.message();
    return {};
}

unsigned short HttpServer::port() const
{
    // With a configured port of 0 this gives the one the system chose. Before listen() or after
    // the acceptor has closed the query fails and the result is 0.
    beast::error_code ec;
    const auto endpoint = d->acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

std::string HttpServer::run(RequestHandler handler, BodyLimit bodyLimit)
{
    if (d->options.tls) {
        try {
            d->tlsContext.emplace(ssl::context::tls_server);
            // The excluded protocols leave TLS 1.2 and newer.
            d->tlsContext->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2
                                       | ssl::context::no_sslv3 | ssl::context::no_tlsv1
                                       | ssl::context::no_tlsv1_1);
            d->tlsContext->use_certificate_chain_file(d->options.certificateFile);
            d->tlsContext->use_private_key_file(d->options.privateKeyFile, ssl::context::pem);
        } catch (const std::exception &error) {
            // A missing or unreadable certificate or key ends run() before any connection is
            // accepted.
            return std::string("tls: ") + error.what();
        }
    }
    // Must exist before accept(), whose handler passes it to each new session.
    d->core = std::make_shared<ServerCore>(
        ServerCore{d->options, std::move(handler), std::move(bodyLimit), d->workers});
    // The pending accept is what keeps io.run() from returning for lack of work.
    d->accept();

    std::vector<std::thread> threads;
    // The calling thread counts as one of the I/O threads: a setting of 4 starts three more, and 1
    // or less starts none.
    for (int i = 1; i < d->options.ioThreads; ++i)
        threads.emplace_back([this] { d->io.run(); });
    d->io.run();
    for (auto &thread : threads)
        thread.join();
    return "http: Server closed";
}

void HttpServer::stop()
{
    net::post(d->io, [this] {
        beast::error_code ignored;
        d->acceptor.close(ignored);
        d->backoff.cancel();
    });
    // Makes each io.run() return once its current handler ends, without waiting for open
    // connections to finish. The context is not restarted anywhere, so a later run() would return
    // without serving.
    d->io.stop();
}

} // namespace tessaro
