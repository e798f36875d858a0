#include "connection.h"

#include "api.h"
#include "websockethandler.h"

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
    , m_webSocketHandler(new WebSocketHandler)
    , m_replyDeadline(API::WSDeadline)
{
    m_webSocketHandler->moveToThread(&m_workerThread);
    connect(&m_workerThread, &QThread::finished, m_webSocketHandler, &QObject::deleteLater);

    WebSocketHandler *handler = m_webSocketHandler;
    connect(this, &Connection::initWS, handler, &WebSocketHandler::init);
    connect(this, &Connection::sendWS, handler, &WebSocketHandler::send);
    connect(this, &Connection::connectRemote, handler, &WebSocketHandler::connectRemote);
    connect(this, &Connection::connectLocal, handler, &WebSocketHandler::connectLocal);
    connect(this, &Connection::disconnectWS, handler, &WebSocketHandler::disconnect);

    // The relays run on the worker thread, directly from the transport's signals.
    connect(
        handler, &WebSocketHandler::closedDueToAnotherSession, this,
        [this] {
            m_connected = false;
            m_waiter.abort();
            emit closedDueToAnotherSession();
        },
        Qt::DirectConnection);
    connect(
        handler, &WebSocketHandler::connected, this,
        [this] {
            m_connected = true;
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
            m_connected = false;
            m_waiter.abort();
            emit disconnected();
        },
        Qt::DirectConnection);
    connect(
        handler, &WebSocketHandler::connectionRetained, this,
        [this] {
            m_connected = true;
            emit connected();
        },
        Qt::DirectConnection);
    connect(
        handler, &WebSocketHandler::connectionLost, this,
        [this] {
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
                QMutexLocker locker(&m_errorLock);
                m_lastError = text;
            }
            emit error();
        },
        Qt::DirectConnection);
    connect(
        handler, &WebSocketHandler::messageReceived, this,
        [this](int msgId, int status, const QJsonObject &obj) {
            m_waiter.offer(msgId, status, obj);
        },
        Qt::DirectConnection);

    m_workerThread.start();
    emit initWS();
}

Connection::~Connection()
{
    m_waiter.abort();
    m_workerThread.quit();
    if (!m_workerThread.wait(workerEndLimit)) {
        qWarning() << "the service client's worker thread did not end in time";
        m_workerThread.terminate();
        m_workerThread.wait();
    }
    delete m_reconnectTimer;
}

QString Connection::lastError() const
{
    QMutexLocker locker(&m_errorLock);
    return m_lastError;
}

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

int Connection::nextMessageId()
{
    return ++m_msgCounter;
}

bool Connection::connectToServer(bool remote)
{
    qDebug() << "connecting...";
    if (m_connected.load()) {
        qDebug() << "disconnect in connect";
        m_reconnectEnabled = false;
        emit disconnectWS();
    }
    if (remote) {
        // The cloud connection (ticket and regional service) is not built yet.
        qDebug() << "no cloud connection";
        return false;
    }
    m_remote = false;
    m_msgCounter = 0;
    // A new connection: nothing armed or listening on the old one may take its frames.
    m_waiter.abort();
    detachListeningReplies();

    const quint64 attempt = ++m_connectRequests;
    QEventLoop loop;
    bool ended = false;
    const QMetaObject::Connection watch = QObject::connect(
        m_webSocketHandler, &WebSocketHandler::attemptEnded, &loop,
        [&loop, &ended, attempt](quint64 endedAttempt) {
            if (endedAttempt >= attempt) {
                ended = true;
                loop.quit();
            }
        },
        Qt::QueuedConnection);
    emit connectLocal();
    if (!ended)
        loop.exec();
    QObject::disconnect(watch);
    qDebug() << (m_connected.load() ? "connected successfully"
                                    : "stop connecting due to disconnect");
    return m_connected.load();
}

void Connection::disconnect(bool logout)
{
    Q_UNUSED(logout)
    m_reconnectEnabled = false;
    // Requests made from now on would be lost with the closing socket: they are refused at once.
    m_connected = false;
    emit disconnectWS();
}

bool Connection::craftAndSendMessage(const QString &query)
{
    const int msgId = nextMessageId();
    emit sendWS(envelope(query, msgId, m_accessToken));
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
    const int msgId = nextMessageId();
    m_waiter.arm(msgId, ReplyBase::responseKey(query), accept);
    if (!m_connected.load()) {
        // Nobody would answer: no wait.
        m_waiter.abort();
        return m_waiter.wait(0);
    }
    emit sendWS(envelope(query, msgId, m_accessToken));
    return m_waiter.wait(m_replyDeadline);
}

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
