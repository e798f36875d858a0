#pragma once

#include "reply.h"
#include "replybase.h"
#include "waiter.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QThread>

#include <atomic>

class QTimer;
class WebSocketHandler;

// The application's one link to the project service. It lives on the GUI thread and owns the
// worker thread on which the WebSocket transport runs. Requests are wrapped in the envelope
// {"auth", "json_data", "msg_id"} and numbered from 1 after every connect request; they are sent
// without waiting, blocking until their reply, or with a reply object that signals later.
//
// Every operation is called on the GUI thread. The connection events are relayed on the worker
// thread (connected, disconnected, ... below).
class Connection : public QObject
{
    Q_OBJECT

public:
    Connection();
    ~Connection() override;

    // Opens the cloud (true) or local (false) connection and waits, handling GUI events, until it
    // is up or has failed; true when connected. A connection that is up is closed first. A local
    // start that fails ends within about 30 s.
    bool connectToServer(bool remote);
    // Closes the connection without retrying (the local service ends with it). The connection
    // counts as down at once; disconnected() follows from the worker thread.
    void disconnect(bool logout);

    // Sends one request without waiting; false when it was dropped.
    bool craftAndSendMessage(const QString &query);
    // The same; used for requests whose effect comes back as a push.
    bool sendMut(const QString &query);
    // Sends one request and blocks, without handling events, until its reply has arrived: a
    // frame with its number and either "errors" or the request's first result key in "data".
    // An empty reply when the deadline passes, the connection drops or is down, or a revocation
    // (a 403 frame) arrives.
    ReplyBase sendAndWaitForResponse(const QString &query);
    // The same, released only by a frame that accept also takes.
    ReplyBase sendAndWaitForResponse(const QString &query, const ReplyBase::Acceptor &accept);
    // Sends one request and returns the reply that will signal its answer; null when the request
    // was dropped. The reply listens before the request leaves; the next connect request detaches
    // it (it then never finishes).
    template<typename T>
    QSharedPointer<Reply<T>> send(const QString &query);

    // Mode of the latest connect request: true cloud, false local.
    bool isRemote() const { return m_remote; }
    // The WebSocket connection is up.
    bool isConnected() const { return m_connected.load(); }
    // The connection has come up since the last close that the application asked for.
    bool isReconnectEnabled() const { return m_reconnectEnabled.load(); }
    // The text of the latest error that the transport reported.
    QString lastError() const;
    // The access token sent as "auth" (empty in local mode).
    QString accessToken() const { return m_accessToken; }
    // The transport, living on the worker thread.
    WebSocketHandler *webSocketHandler() const { return m_webSocketHandler; }

    // The envelope text of one request: compact JSON with "auth", "json_data" and "msg_id"
    // ("i_" and the number), in that order.
    static QString envelope(const QString &query, int msgId, const QString &auth);

    // For tests: how long a blocking request waits (API::WSDeadline by default).
    void setReplyDeadline(int milliseconds) { m_replyDeadline = milliseconds; }

signals:
    void initWS();
    void connectLocal();
    void connectRemote(const QString &ticket);
    void disconnectWS();
    void sendWS(const QString &message);
    void connected();
    void disconnected();
    void closedDueToAnotherSession();
    void connectionLost();
    void accessChanged(const QString &newAccess);
    void reconnected();
    void error();

private:
    int nextMessageId();
    void listen(ReplyBase *reply);
    void detachListeningReplies();

    std::atomic<bool> m_remote{false};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_reconnectEnabled{false};
    int m_msgCounter = 0;
    QTimer *m_reconnectTimer = nullptr;
    QString m_lastError;
    mutable QMutex m_errorLock;
    QString m_accessToken;
    QString m_refreshToken;
    qint64 m_tokenTime = 0;
    QThread m_workerThread;
    WebSocketHandler *m_webSocketHandler = nullptr;
    Waiter m_waiter;
    int m_replyDeadline;
    // Connect requests handed to the transport; it numbers its attempts the same way.
    quint64 m_connectRequests = 0;
    QList<QPointer<ReplyBase>> m_listening;
};

template<typename T>
QSharedPointer<Reply<T>> Connection::send(const QString &query)
{
    const int msgId = nextMessageId();
    auto *reply = new Reply<T>(m_webSocketHandler, msgId);
    reply->setQuery(query);
    reply->setAwaitedField(ReplyBase::responseKey(query));
    listen(reply);
    QSharedPointer<Reply<T>> shared(reply, [](Reply<T> *r) { delete r; });
    emit sendWS(envelope(query, msgId, m_accessToken));
    return shared;
}
