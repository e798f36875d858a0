/*
 * Runs a small TLS web server on its own thread, which records requests and plays back scripted
 * answers. The server gives every accepted socket a StandInConnection, which parses the request,
 * hands it to record(), asks nextAnswer() for the reply and writes it, whole, in pieces, late or
 * cut short. Tests call script(), requests() and waitForRequests() from another thread, so the
 * scripts, the recorded requests and the body limit are shared under one mutex. Sockets are
 * touched only on the server's thread.
 */
#include "httpsstandin.h"

#include "testcertificates.h"

#include <QFile>
#include <QMetaObject>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// One accepted connection: reads requests (Content-Length or chunked bodies), records them and
// answers each with the next scripted answer; the answer closes the connection.
class StandInConnection
{
public:
    StandInConnection(HttpsStandIn &standIn, QSslSocket *socket)
        : m_standIn(standIn)
        , m_socket(socket)
    {
    }

    void onReadyRead()
    {
        // One request per connection: whatever arrives after it is ignored.
        if (m_answered)
            return;
        m_buffer += m_socket->readAll();
        // A request may come in many parts. m_buffer and m_headersDone carry the progress from one
        // call to the next, and the headers are parsed once.
        if (!m_headersDone && !parseHeaders())
            return;
        if (!readBody())
            return;
        // The request is recorded before it is answered, so a client that has its answer can rely
        // on finding the request in requests().
        m_answered = true;
        m_standIn.record(m_request);
        answer(m_standIn.nextAnswer(m_request.method, m_request.path));
    }

    void onBytesWritten()
    {
        // Bytes written for headers or for a body held in memory end up here too; only a file body
        // needs feeding.
        if (!m_file)
            return;
        // Both buffers count: the plain one and the encrypted one of the TLS socket.
        while (m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() < 1 << 20
               && m_remaining > 0) {
            // More is read only while less than 1 MiB (1 << 20) waits to be sent, in chunks of at
            // most 256 KiB, so a large file never sits in memory whole. The next bytesWritten or
            // encryptedBytesWritten signal resumes the loop.
            const QByteArray chunk = m_file->read(qMin<qint64>(m_remaining, 256 * 1024));
            if (chunk.isEmpty())
                break;
            m_remaining -= chunk.size();
            m_socket->write(chunk);
        }
        if (m_remaining <= 0 || m_file->atEnd()) {
            // Dropping the file first makes later write signals return at the top, so finish() is
            // not called twice.
            m_file.reset();
            finish();
        }
    }

private:
    bool parseHeaders()
    {
        // Without the blank line the headers are incomplete and nothing is consumed. "GET
        // /version/?a=1 HTTP/1.1" gives method "GET", target "/version/?a=1" and path "/version/",
        // the form in which answers are looked up.
        const int end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        m_buffer.remove(0, end + 4);
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        m_request.method = requestLine.value(0);
        m_request.target = requestLine.value(1);
        const QUrl url(QString::fromLatin1(m_request.target), QUrl::StrictMode);
        m_request.path = url.path(QUrl::FullyDecoded);
        m_request.query = QUrlQuery(url.query(QUrl::FullyEncoded));
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        m_chunked = m_request.header("Transfer-Encoding").toLower().contains("chunked");
        // An absent header reads as 0, so a request without a body is complete as soon as its
        // headers are.
        m_contentLength = m_request.header("Content-Length").toLongLong();
        m_headersDone = true;
        return true;
    }

    void take(const QByteArray &bytes)
    {
        // A negative limit keeps the whole body. Otherwise only the start is kept while bodySize
        // counts everything: with a limit of 10, two parts of 8 bytes leave 10 bytes in body and a
        // bodySize of 16.
        const qint64 limit = m_standIn.bodyLimit();
        if (limit < 0 || m_request.body.size() < limit)
            m_request.body += limit < 0 ? bytes : bytes.left(limit - m_request.body.size());
        m_request.bodySize += bytes.size();
    }

    // True when the whole body has arrived.
    bool readBody()
    {
        if (!m_chunked) {
            // With a length of 10 and 4 bytes here, those 4 are taken and the next call wants 6.
            // Progress is measured by bodySize, because body may be cut at the limit.
            const qint64 wanted = m_contentLength - m_request.bodySize;
            const QByteArray part = m_buffer.left(wanted);
            m_buffer.remove(0, part.size());
            take(part);
            return m_request.bodySize >= m_contentLength;
        }
        // Each chunk is a size line in hexadecimal, the data and a line break. "1a;x" means 26
        // bytes: what follows the semicolon is dropped, and the chunk is taken only once its 26
        // bytes and the closing line break are buffered. An incomplete chunk stays in the buffer
        // and its size line is read again next time. Size 0 ends the body once the final blank
        // line is there.
        forever
        {
            const int lineEnd = m_buffer.indexOf("\r\n");
            if (lineEnd < 0)
                return false;
            const qint64 size
                = m_buffer.left(lineEnd).split(';').value(0).trimmed().toLongLong(nullptr, 16);
            if (size == 0)
                return m_buffer.indexOf("\r\n\r\n", lineEnd) >= 0 || m_buffer.size() >= lineEnd + 4;
            if (m_buffer.size() < lineEnd + 2 + size + 2)
                return false;
            take(m_buffer.mid(lineEnd + 2, size));
            m_buffer.remove(0, lineEnd + 2 + size + 2);
        }
    }

    void answer(const StandInAnswer &answer)
    {
        // The connection stays open without a byte, so the client's own timeout has to end the
        // wait.
        if (answer.silent)
            return;
        if (answer.delayMs > 0) {
            // The copy with delayMs 0 keeps the second call from waiting again. The socket is the
            // timer's context, so if the client leaves and the socket is deleted, the answer is
            // dropped instead of running on a dead connection.
            QTimer::singleShot(answer.delayMs, m_socket, [this, answer] {
                StandInAnswer now = answer;
                now.delayMs = 0;
                this->answer(now);
            });
            return;
        }
        qint64 length = answer.body.size();
        // A file takes precedence over the body. If it cannot be opened, the answer keeps its
        // status but has length 0.
        if (!answer.bodyFile.isEmpty()) {
            m_file = std::make_unique<QFile>(answer.bodyFile);
            if (!m_file->open(QIODevice::ReadOnly)) {
                m_file.reset();
                length = 0;
            } else {
                length = m_file->size();
            }
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
                          + reasonPhrase(answer.status) + "\r\n";
        head += "Content-Type: " + answer.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        head += "Connection: close\r\n\r\n";
        m_socket->write(head);
        // The header announces the full length even when less is sent. With a body of 1000 and
        // cutAfter 300, the client is told 1000, receives 300 and then loses the connection.
        const qint64 sent = answer.cutAfter >= 0 ? qMin(answer.cutAfter, length) : length;
        if (m_file) {
            m_remaining = sent;
            if (answer.cutAfter >= 0)
                m_cut = true;
            // Starts the feeding by hand; the write signals continue it. File bodies ignore the
            // settings for pieces and stalling.
            onBytesWritten();
            return;
        }
        m_cut = answer.cutAfter >= 0;
        if (answer.pieceBytes > 0) {
            // stallAfter counts only for an answer sent in pieces. With 1000 bytes, pieces of 100
            // and stallAfter 250, pieces of 100, 100 and 50 go out, and then the connection stays
            // open in silence.
            const qint64 end = answer.stallAfter >= 0 ? qMin(answer.stallAfter, sent) : sent;
            sendPieces(answer, 0, end, sent);
            return;
        }
        m_socket->write(answer.body.left(sent));
        finish();
    }

    // Writes the body from offset on, one piece per interval, up to end; finishes once the whole
    // length has gone, and stays silent when end falls short of it.
    void sendPieces(const StandInAnswer &answer, qint64 offset, qint64 end, qint64 length)
    {
        // Comparing with the full length tells a completed body from a stalled one; a stalled one
        // is never finished.
        if (offset >= end) {
            if (end >= length)
                finish();
            return;
        }
        const qint64 piece = qMin(answer.pieceBytes, end - offset);
        m_socket->write(answer.body.mid(offset, piece));
        QTimer::singleShot(answer.pieceIntervalMs, m_socket,
                           [this, answer, offset, piece, end, length] {
                               sendPieces(answer, offset + piece, end, length);
                           });
    }

    void finish()
    {
        // A cut has to look like a broken connection. abort() throws away unsent data, so the
        // bytes are flushed and given 50 ms to leave first. The other branch closes in order,
        // after pending data has been written.
        if (m_cut) {
            m_socket->flush();
            QTimer::singleShot(50, m_socket, [socket = m_socket] { socket->abort(); });
        } else {
            m_socket->disconnectFromHost();
        }
    }

    HttpsStandIn &m_standIn;
    // Not owned: the socket is a child of the server and deletes itself after disconnecting.
    QSslSocket *m_socket;
    QByteArray m_buffer;
    StandInRequest m_request;
    bool m_headersDone = false;
    bool m_chunked = false;
    bool m_answered = false;
    bool m_cut = false;
    qint64 m_contentLength = 0;
    std::unique_ptr<QFile> m_file;
    qint64 m_remaining = 0;
};

namespace {

class StandInServer : public QTcpServer
{
public:
    StandInServer(HttpsStandIn &standIn, const TestCertificates &certificates)
        : m_standIn(standIn)
        , m_certificate(certificates.leaf())
        , m_key(certificates.key())
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Only the lambdas below hold this pointer, so the connection object lives exactly as long
        // as the socket's signal connections and goes with the socket.
        auto connection = std::make_shared<StandInConnection>(m_standIn, socket);
        QObject::connect(socket, &QSslSocket::readyRead, socket,
                         [connection] { connection->onReadyRead(); });
        QObject::connect(socket, &QSslSocket::bytesWritten, socket,
                         [connection] { connection->onBytesWritten(); });
        // Both write signals are needed, since feeding a file waits on the plain and the encrypted
        // buffer together.
        QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket,
                         [connection] { connection->onBytesWritten(); });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors),
                         socket, [socket] { socket->abort(); });
        // Reading stays bounded too: a large upload is taken as it comes, not buffered whole.
        socket->setReadBufferSize(1 << 20);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->setProtocol(QSsl::TlsV1_2OrLater);
        socket->startServerEncryption();
    }

private:
    HttpsStandIn &m_standIn;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

} // namespace

QByteArray StandInRequest::header(const QByteArray &name) const
{
    // The first match wins, and names compare without regard to case. An absent header and an
    // empty one both give an empty result.
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

int StandInRequest::headerCount(const QByteArray &name) const
{
    int count = 0;
    for (const auto &header : headers)
        count += header.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

QString StandInRequest::queryValue(const QString &key) const
{
    // Works on the raw target so that form encoding can be undone in the right order: "+" becomes
    // a space before the percent codes are decoded. "a%2Bb+c" thus gives "a+b c"; the other way
    // round the encoded plus would be lost as well.
    const QByteArray target = this->target;
    const int start = target.indexOf('?');
    if (start < 0)
        return {};
    const QList<QByteArray> pairs = target.mid(start + 1).split('&');
    for (const QByteArray &pair : pairs) {
        const int equals = pair.indexOf('=');
        const QByteArray name = QByteArray::fromPercentEncoding(pair.left(equals));
        if (QString::fromUtf8(name) != key)
            continue;
        QByteArray value = pair.mid(equals + 1);
        value.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
    }
    return {};
}

StandInAnswer StandInAnswer::json(int status, const QByteArray &body)
{
    StandInAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

StandInAnswer StandInAnswer::silence()
{
    StandInAnswer answer;
    answer.silent = true;
    return answer;
}

HttpsStandIn::HttpsStandIn(const TestCertificates &certificates)
{
    // Made here but moved before use, because a server has to listen on the thread whose event
    // loop serves it. The call blocks until listening has been tried, so m_port is set when the
    // constructor returns. Port 0 lets the system pick a free one.
    auto *server = new StandInServer(*this, certificates);
    server->moveToThread(&m_thread);
    m_server = server;
    m_thread.start();
    QMetaObject::invokeMethod(
        server,
        [this, server] {
            server->listen(QHostAddress::LocalHost, 0);
            m_port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

HttpsStandIn::~HttpsStandIn()
{
    // The server and its child sockets are deleted on their own thread while its event loop still
    // runs. After quit() nothing would execute the call, and this thread would wait for ever.
    QMetaObject::invokeMethod(
        m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString HttpsStandIn::origin() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_port);
}

void HttpsStandIn::script(const QByteArray &method, const QString &path, const StandInAnswer &answer)
{
    QMutexLocker lock(&m_mutex);
    // Answers for the same method and path queue up in the order in which they were scripted.
    m_scripts[{method, path}].append(answer);
}

void HttpsStandIn::reset()
{
    QMutexLocker lock(&m_mutex);
    // The body limit is not part of a reset and stays as set.
    m_scripts.clear();
    m_requests.clear();
}

void HttpsStandIn::setBodyLimit(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_bodyLimit = bytes;
}

qint64 HttpsStandIn::bodyLimit() const
{
    QMutexLocker lock(&m_mutex);
    return m_bodyLimit;
}

QList<StandInRequest> HttpsStandIn::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int HttpsStandIn::requestCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.size();
}

bool HttpsStandIn::waitForRequests(int count, int timeoutMs) const
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline(timeoutMs);
    // wait() releases the mutex, so record() can add requests meanwhile. Every arrival wakes the
    // waiter, so the count is checked again, and the one deadline bounds the whole wait, not each
    // round. After a timeout the count decides once more.
    while (m_requests.size() < count) {
        if (!m_arrived.wait(&m_mutex, deadline))
            return m_requests.size() >= count;
    }
    return true;
}

StandInAnswer HttpsStandIn::nextAnswer(const QByteArray &method, const QString &path)
{
    QMutexLocker lock(&m_mutex);
    // Each answer is used once, except the last, which stays: with 500 and then 200 scripted, the
    // first request gets 500 and all later ones 200. A path without a script gets a 404 that says
    // so.
    auto script = m_scripts.find({method, path});
    if (script == m_scripts.end() || script->isEmpty())
        return StandInAnswer::json(404, R"({"status":false,"message":"not scripted"})");
    return script->size() > 1 ? script->takeFirst() : script->first();
}

void HttpsStandIn::record(const StandInRequest &request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
    // Wakes every waiter, as each may be waiting for a different count.
    m_arrived.wakeAll();
}
