/*
 * Joins the GUI thread, which makes requests, to two transports on a worker thread. Requests leave
 * as signals queued to the worker; results come back through relays that run directly on the
 * worker, update the atomic flags and release the waiter on which the GUI thread may be blocked. A
 * request first passes the token check, then gets a number, is registered with the waiter or a
 * reply object, and only then is sent. A drop that the application did not ask for starts a
 * repeating timer, which calls connectToServer() until the connection is up.
 */
#include "connection.h"

#include "api.h"
#include "httphandler.h"
#include "websockethandler.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

// How long the destructor waits for the worker thread (its transport ends the local service,
// which may take a few seconds) before it gives up on it.
const int workerEndLimit = 15000;

} // namespace

Connection::Connection()
    : m_reconnectTimer(new QTimer)
    , m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
    , m_httpHandler(new HttpHandler)
    , m_webSocketHandler(new WebSocketHandler)
    , m_replyDeadline(API::WSDeadline)
    , m_httpDeadline(API::HTTPDeadline)
{
    // The transport has no parent, as moveToThread() requires. Its deletion is tied to the
    // thread's end, so it is destroyed where it lived.
    m_webSocketHandler->moveToThread(&m_workerThread);
    connect(&m_workerThread, &QThread::finished, m_webSocketHandler, &QObject::deleteLater);

    WebSocketHandler *handler = m_webSocketHandler;
    // Emitted on the GUI thread for a receiver on the worker thread, these signals are queued and
    // handled in the order of emission. connectToServer() relies on this: its disconnectWS is
    // handled before the connect request that follows.
    connect(this, &Connection::initWS, handler, &WebSocketHandler::init);
    connect(this, &Connection::sendWS, handler, &WebSocketHandler::send);
    connect(this, &Connection::connectRemote, handler, &WebSocketHandler::connectRemote);
    connect(this, &Connection::connectLocal, handler, &WebSocketHandler::connectLocal);
    connect(this, &Connection::disconnectWS, handler, &WebSocketHandler::disconnect);

    // The relays run on the worker thread, directly from the transport's signals.
    connect(
        handler, &WebSocketHandler::closedDueToAnotherSession, this,
        [this] {
            // Unlike the handler of disconnected, this one queues no retry.
            setService({}, {});
            m_connected = false;
            m_waiter.abort();
            emit closedDueToAnotherSession();
        },
        Qt::DirectConnection);
    connect(
        handler, &WebSocketHandler::connected, this,
        [this, handler] {
            // The URL and token are stored before the flag is raised, so code that sees the
            // connection as up can already read them. The token is kept in local mode only.
            setService(handler->url(), m_remote.load() ? QByteArray() : handler->localToken());
            m_connected = true;
            // The flag is still false on the first success after a start or a requested close,
            // which gives connected(). It is then set, so a drop followed by another success gives
            // reconnected().
            if (m_reconnectEnabled.load())
                emit reconnected();
            else
                emit connected();
            m_reconnectEnabled = true;
        },
        Qt::DirectConnection);
    connect(
        handler, &WebSocketHandler::disconnected, this,
        [this] {
            setService({}, {});
            // The flag falls before the waiter is released. sendAndWaitForResponse() works in the
            // opposite order, arming first and reading the flag second, so a drop at any moment is
            // noticed by one side or the other.
            m_connected = false;
            m_waiter.abort();
            // Decided now: a close that the application asked for has cleared the flag before.
            const bool retry = m_reconnectEnabled.load();
            emit disconnected();
            // Queued because a QTimer may be started only from its own thread, and this code runs
            // on the worker.
            if (retry)
                QMetaObject::invokeMethod(this, &Connection::startRetries, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    connect(
        handler, &WebSocketHandler::connectionRetained, this,
        [this] {
            // The service URL and token need no refill, as connectionLost leaves them in place.
            m_connected = true;
            emit connected();
        },
        Qt::DirectConnection);
    connect(
        handler, &WebSocketHandler::connectionLost, this,
        [this] {
            // The waiter is not released here: the connection may still be retained, and a pending
            // request may yet get its answer.
            m_connected = false;
            emit connectionLost();
        },
        Qt::DirectConnection);
    connect(
        handler, &WebSocketHandler::accessChanged, this,
        [this](const QString &newAccess) {
            // A revocation ends a blocking request at once: its answer will never come.
            if (newAccess == API::revokedAccessName())
                m_waiter.abort();
            emit accessChanged(newAccess);
        },
        Qt::DirectConnection);
    connect(
        handler, &WebSocketHandler::error, this,
        [this](const QString &text) {
            {
                // The lock ends with the inner block, before the signal. A directly connected slot
                // that calls lastError() would otherwise block on this non-recursive mutex.
                QMutexLocker locker(&m_errorLock);
                m_lastError = text;
            }
            emit error();
        },
        Qt::DirectConnection);
    connect(
        handler, &WebSocketHandler::messageReceived, this,
        [this](int msgId, int status, const QJsonObject &obj) {
            // This must stay a direct call. The GUI thread handles no events while it blocks in
            // the waiter, so a queued delivery would arrive only after the deadline.
            m_waiter.offer(msgId, status, obj);
        },
        Qt::DirectConnection);

    // The retries run on the GUI thread.
    m_reconnectTimer->setSingleShot(false);
    connect(m_reconnectTimer, &QTimer::timeout, this, &Connection::onRetryTimeout);
    // The signal comes from the worker thread and the timer lives on the GUI thread, so the stop
    // is queued to the thread that may perform it.
    connect(this, &Connection::reconnected, m_reconnectTimer, &QTimer::stop);

    // The HTTP transport lives on the worker thread too; its results release the waiter there.
    m_httpHandler->moveToThread(&m_workerThread);
    connect(&m_workerThread, &QThread::finished, m_httpHandler, &QObject::deleteLater);
    connect(this, &Connection::initHttp, m_httpHandler, &HttpHandler::init);
    connect(this, &Connection::httpPost, m_httpHandler, &HttpHandler::post);
    connect(this, &Connection::httpGet, m_httpHandler, &HttpHandler::get);
    connect(this, &Connection::httpAbort, m_httpHandler, &HttpHandler::abort);
    connect(
        m_httpHandler, &HttpHandler::finished, this,
        [this](const Message &message, int tag) { m_waiter.offerHttp(message, tag); },
        Qt::DirectConnection);

    // Started after all connections are made. Both init signals are queued, so each transport sets
    // itself up on the worker thread.
    m_workerThread.start();
    emit initWS();
    emit initHttp();
}

Connection::~Connection()
{
    // The worker must have ended before the members are destroyed, since the relays use the
    // waiter, the locks and the flags through this object. The waiter is released first and the
    // event loop is asked to end; termination is the last resort, with a second wait because it
    // need not take effect at once.
    m_waiter.abort();
    m_workerThread.quit();
    if (!m_workerThread.wait(workerEndLimit)) {
        qWarning() << "the service client's worker thread did not end in time";
        m_workerThread.terminate();
        m_workerThread.wait();
    }
    // Created without a parent, so nothing else deletes it.
    delete m_reconnectTimer;
}

QString Connection::lastError() const
{
    QMutexLocker locker(&m_errorLock);
    return m_lastError;
}

// The query travels as a JSON string, not as a nested object, so its quotes are escaped. Request 1
// in local mode with the query {} gives {"auth":"","json_data":"{}","msg_id":"i_1"}.
QString Connection::envelope(const QString &query, int msgId, const QString &auth)
{
    // QJsonObject keeps its keys sorted, which is the order of the envelope.
    const QJsonObject object{
        {QStringLiteral("auth"), auth},
        {QStringLiteral("json_data"), query},
        {QStringLiteral("msg_id"), QStringLiteral("i_%1").arg(msgId)},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString Connection::envelopeAuth() const
{
    // The cloud token is for the cloud service only: a local service never sees it.
    return m_remote.load() ? m_accessToken : QString();
}

int Connection::nextMessageId()
{
    return ++m_msgCounter;
}

bool Connection::connectToServer(bool remote)
{
    qDebug() << "connecting...";
    if (m_connected.load()) {
        qDebug() << "disconnect in connect";
        // Cleared before the close is requested, so the relay of disconnected finds it false and
        // starts no retry.
        m_reconnectEnabled = false;
        emit disconnectWS();
    }
    QString ticket;
    if (remote) {
        // Fetched before the attempt is counted, so a missing ticket leaves m_connectRequests in
        // step with the transport. During retries the timer simply tries again at its next tick.
        const Message answer = oneTimeTicket();
        if (!answer.status) {
            qDebug() << "no ticket" << answer.code << answer.message;
            return false;
        }
        // A ticket that is not letters and digits ends the attempt in the transport, unsent.
        ticket = answer.data.value(QStringLiteral("ticket")).toString();
    }
    // Set before the request is emitted, because the relay of connected reads it on the worker
    // thread to decide whether to keep the local token.
    m_remote = remote;
    // Numbers start again at 1, so a reply still listening for number 1 on the old connection
    // would match the first answer on the new one if it were not detached below.
    m_msgCounter = 0;
    // A new connection: nothing armed or listening on the old one may take its frames.
    m_waiter.abort();
    detachListeningReplies();

    const quint64 attempt = ++m_connectRequests;
    // The loop below handles GUI events, so this method can be entered again from within.
    // Restoring the earlier value keeps an inner call from clearing the flag while the outer one
    // still waits.
    const bool wasConnecting = m_connecting;
    m_connecting = true;
    QEventLoop loop;
    bool ended = false;
    // Watched before the request is emitted, so the outcome cannot be missed. The loop object is
    // the receiver, which makes the lambda run on the GUI thread.
    const QMetaObject::Connection watch = QObject::connect(
        m_webSocketHandler, &WebSocketHandler::attemptEnded, &loop,
        [&loop, &ended, attempt](quint64 endedAttempt) {
            // A later attempt that has ended also settles this one. If attempt 3 is waiting and a
            // nested call makes attempt 4, the end of 4 releases both, while a late end of 2
            // releases neither.
            if (endedAttempt >= attempt) {
                ended = true;
                loop.quit();
            }
        },
        Qt::QueuedConnection);
    if (remote)
        emit connectRemote(ticket);
    else
        emit connectLocal();
    if (!ended)
        loop.exec();
    QObject::disconnect(watch);
    m_connecting = wasConnecting;
    qDebug() << (m_connected.load() ? "connected successfully"
                                    : "stop connecting due to disconnect");
    // The flag decides, not the end of the attempt, so a connection that came up and dropped again
    // counts as failed.
    return m_connected.load();
}

// The blocking call is made only while the worker runs and only from another thread: a stopped
// thread would never answer, and a thread that waits for itself deadlocks. The relays run while
// the caller is blocked, so no slot called directly from them may wait for the GUI thread.
void Connection::disconnect(bool logout)
{
    m_reconnectEnabled = false;
    m_reconnectTimer->stop();
    // Requests made from now on would be lost with the closing socket: they are refused at once.
    m_connected = false;
    // The close is complete when this returns: the socket is closed and the local service has
    // ended, so nothing that the service still prints is logged after the caller has moved on
    // (at exit the log may already be gone).
    if (m_workerThread.isRunning() && QThread::currentThread() != &m_workerThread)
        QMetaObject::invokeMethod(m_webSocketHandler, &WebSocketHandler::disconnect,
                                  Qt::BlockingQueuedConnection);
    else
        emit disconnectWS();
    // Signs out after the socket is closed, over HTTP on the still running worker. The parameter
    // hides the method of the same name, hence "this->". The result is not passed on.
    if (m_remote.load() && logout)
        this->logout();
}

// Runs some time after the drop, when the application may have closed the connection or brought it
// up again, so both flags are read anew.
void Connection::startRetries()
{
    // A running timer keeps its cadence; failed attempts come back here.
    if (m_reconnectEnabled.load() && !m_connected.load() && !m_reconnectTimer->isActive())
        m_reconnectTimer->start(WebSocketHandler::intervals().retry);
}

void Connection::onRetryTimeout()
{
    if (!m_reconnectEnabled.load() || m_connected.load()) {
        m_reconnectTimer->stop();
        return;
    }
    // One attempt at a time: a tick during a running attempt is skipped.
    if (m_connecting)
        return;
    // Waits in an event loop of its own, so further ticks can arrive before it returns. The mode
    // is that of the latest connect request.
    connectToServer(m_remote.load());
}

bool Connection::craftAndSendMessage(const QString &query)
{
    // Comes before the number and the envelope: a dropped request uses up no number, and a refresh
    // made here puts the new access token into the envelope.
    if (!tokenCheck())
        return false;
    const int msgId = nextMessageId();
    emit sendWS(envelope(query, msgId, envelopeAuth()));
    // True means handed to the transport, not delivered or answered.
    return true;
}

bool Connection::sendMut(const QString &query)
{
    return craftAndSendMessage(query);
}

ReplyBase Connection::sendAndWaitForResponse(const QString &query)
{
    return sendAndWaitForResponse(query, ReplyBase::Acceptor());
}

ReplyBase Connection::sendAndWaitForResponse(const QString &query, const ReplyBase::Acceptor &accept)
{
    if (!tokenCheck())
        return ReplyBase();
    const int msgId = nextMessageId();
    // Armed before sending, because the worker may receive the answer before this thread has begun
    // to wait.
    m_waiter.arm(msgId, ReplyBase::responseKey(query), accept);
    if (!m_connected.load()) {
        // Nobody would answer: no wait.
        m_waiter.abort();
        return m_waiter.wait(0);
    }
    emit sendWS(envelope(query, msgId, envelopeAuth()));
    return m_waiter.wait(m_replyDeadline);
}

// The list does not own the replies; the shared pointer given out by send() does. A QPointer turns
// null when its reply is deleted, and those entries are swept out at each call, so the list does
// not grow with finished requests.
void Connection::listen(ReplyBase *reply)
{
    // Forget replies that are gone.
    m_listening.removeAll(QPointer<ReplyBase>());
    m_listening.append(reply);
}

void Connection::detachListeningReplies()
{
    for (const QPointer<ReplyBase> &reply : qAsConst(m_listening)) {
        if (reply)
            reply->detach();
    }
    m_listening.clear();
}

QString Connection::signInExpiredNotice()
{
    return QStringLiteral("Your sign-in has expired; the request was not sent.");
}

void Connection::setClockForTesting(std::function<qint64()> clock)
{
    // An empty function restores the system clock; stored as it is, it would throw on the next
    // call of now().
    m_clock = clock ? std::move(clock) : [] { return QDateTime::currentSecsSinceEpoch(); };
}

qint64 Connection::now() const
{
    return m_clock();
}

void Connection::setTokens(const QString &accessToken, const QString &refreshToken)
{
    m_accessToken = accessToken;
    m_refreshToken = refreshToken;
    m_tokenTime = now();
}

bool Connection::setAuthorization(QNetworkRequest &request) const
{
    const QString value = QStringLiteral("Bearer ") + m_accessToken;
    // The whole value is checked before the request is touched. Past this loop every character is
    // ASCII, so toLatin1() loses nothing.
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    request.setRawHeader("Authorization", value.toLatin1());
    return true;
}

void Connection::setService(const QString &url, const QByteArray &token)
{
    // Written on the worker thread and read on the GUI thread. Both values change under one lock,
    // and the getters copy while holding it.
    QMutexLocker locker(&m_serviceLock);
    m_serviceUrl = url;
    m_serviceToken = token;
}

QString Connection::serviceUrl() const
{
    QMutexLocker locker(&m_serviceLock);
    return m_serviceUrl;
}

QByteArray Connection::serviceToken() const
{
    QMutexLocker locker(&m_serviceLock);
    return m_serviceToken;
}

bool Connection::needsRefresh() const
{
    // With a limit of 1500 seconds, a token aged exactly 1500 is still used and one aged 1501 is
    // refreshed.
    return m_remote.load() && now() - m_tokenTime > API::tokenRefreshRate;
}

bool Connection::hasAccess()
{
    // A refresh blocks the caller for up to the HTTP deadline.
    return needsRefresh() ? refreshAccess() : true;
}

bool Connection::tokenCheck()
{
    if (hasAccess())
        return true;
    qDebug() << "NO CONNECTION";
    // Holds back only the signal. Each later request still tries the refresh again, and a success
    // clears the flag.
    if (!m_signInExpiredShown) {
        m_signInExpiredShown = true;
        emit signInExpired();
    }
    return false;
}

Message Connection::httpExchange(QNetworkRequest request, const QByteArray *body)
{
    // A new tag for every exchange keeps a late result apart from the current one: if tag 4 has
    // expired and tag 5 is armed, a result for 4 is dropped.
    const int tag = ++m_httpTag;
    HttpHandler::setTag(request, tag);
    // Armed before the request leaves, for the same reason as with WebSocket requests: the result
    // may come before the wait begins.
    m_waiter.armHttp(tag);
    if (body)
        emit httpPost(request, *body);
    else
        emit httpGet(request);
    Message result;
    if (!m_waiter.waitHttp(m_httpDeadline, result)) {
        // Whatever comes for this tag later is dropped by the waiter.
        emit httpAbort(tag);
    }
    return result;
}

Message Connection::oneTimeTicket()
{
    QNetworkRequest request = HttpHandler::jsonRequest(API::instance()->tessaroTicket());
    if (request.url().isEmpty() || !setAuthorization(request))
        return Message();
    const Message first = httpExchange(request, nullptr);
    if (first.code != 401)
        return first;
    // The result is not needed. If the refresh fails, the second request goes out with the old
    // token and its answer tells the caller what happened. There is no third request, so repeated
    // 401 answers cannot loop.
    refreshAccess();
    // The request still carries the old header, so it must be set again from the current token. If
    // that is refused, the first answer is returned.
    if (!setAuthorization(request))
        return first;
    return httpExchange(request, nullptr);
}

bool Connection::refreshAccess()
{
    const QNetworkRequest request = HttpHandler::jsonRequest(API::instance()->refresh());
    const QByteArray body = HttpHandler::indentedJson(
        QJsonObject{{QStringLiteral("access_token"), m_accessToken},
                    {QStringLiteral("refresh_token"), m_refreshToken}});
    qDebug() << "refresh access";
    // Goes straight to the exchange and not through tokenCheck(), which would call this method
    // again.
    const Message answer = httpExchange(request, &body);
    if (!answer.status)
        return false;
    const QJsonObject account = answer.data.value(QStringLiteral("account")).toObject();
    const QString accessToken = account.value(QStringLiteral("access_token")).toString();
    // A reply without an account or token yields an empty text here. Nothing has been stored yet,
    // so the old tokens and their time stay as they were.
    if (accessToken.isEmpty())
        return false;
    m_accessToken = accessToken;
    m_refreshToken = account.value(QStringLiteral("refresh_token")).toString();
    m_tokenTime = now();
    m_signInExpiredShown = false;
    return true;
}

bool Connection::logout()
{
    // The refresh token is what the service is given to end the sign-in, so without one nothing is
    // sent.
    if (m_refreshToken.isEmpty())
        return true;
    const QNetworkRequest request = HttpHandler::jsonRequest(API::instance()->logout());
    const QByteArray body = HttpHandler::indentedJson(
        QJsonObject{{QStringLiteral("refresh_token"), m_refreshToken}});
    qDebug() << "logout";
    const Message answer = httpExchange(request, &body);
    // A failed sign-out keeps both tokens, so it can be tried again.
    if (!answer.status)
        return false;
    m_accessToken.clear();
    m_refreshToken.clear();
    m_tokenTime = now();
    return true;
}
