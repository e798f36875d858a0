#pragma once

#include "message.h"
#include "reply.h"
#include "replybase.h"
#include "waiter.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class HttpHandler;
class QTimer;
class WebSocketHandler;

// The application's one link to the project service. It lives on the GUI thread and owns the
// worker thread on which the WebSocket transport runs. Requests are wrapped in the envelope
// {"auth", "json_data", "msg_id"} and numbered from 1 after every connect request; they are sent
// without waiting, blocking until their reply, or with a reply object that signals later.
//
// In cloud mode the connection holds the sign-in's tokens, refreshes them before a request when
// they are older than API::tokenRefreshRate seconds, fetches the one-time ticket of each cloud
// connect and signs out; its own HTTP requests go through the HTTP transport on the worker
// thread, each tagged and waited for at most API::HTTPDeadline. Tokens live only in memory and
// are never logged.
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
    // After a drop of a connection that was up (not one that the application closed, nor a
    // takeover by another session), a new connect request in the same mode is made every 2000 ms
    // until the connection is up again; it is then reported as reconnected().
    //
    // Closes the connection without retrying (the local service ends with it); in cloud mode with
    // logout set also signs out. The connection counts as down at once; disconnected() follows
    // from the worker thread.
    void disconnect(bool logout);

    // Fetches a WebSocket ticket from the regional service's ticket route; after a 401 the tokens
    // are refreshed and the ticket asked for once more. A refused regional host or token sends
    // nothing and gives a new Message.
    Message oneTimeTicket();
    // Exchanges the tokens for new ones at the account service; true when a new access token came.
    bool refreshAccess();
    // Ends the sign-in at the account service; true when signed out or nothing was to be done.
    bool logout();
    // In cloud mode, refreshes tokens older than API::tokenRefreshRate seconds and reports whether
    // that worked; true otherwise.
    bool hasAccess();
    // True in cloud mode when the tokens are older than API::tokenRefreshRate seconds.
    bool needsRefresh() const;

    // The sign-in stores its tokens here; the token time becomes now.
    void setTokens(const QString &accessToken, const QString &refreshToken);
    QString refreshToken() const { return m_refreshToken; }
    // Whole seconds since the epoch at which the tokens were last set.
    qint64 tokenTime() const { return m_tokenTime; }
    // Sets "Authorization: Bearer <access token>" on the request. False, leaving the request
    // untouched, when the value would hold anything but printable ASCII (a line break above all).
    bool setAuthorization(QNetworkRequest &request) const;

    // The URL of the connected service and, for the local service, its per-launch token: copies
    // taken when the connection came up, for the GUI thread; empty while none is connected.
    QString serviceUrl() const;
    QByteArray serviceToken() const;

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
    // For tests: how long an HTTP request of the connection waits (API::HTTPDeadline by default).
    void setHttpDeadline(int milliseconds) { m_httpDeadline = milliseconds; }
    // For tests: the clock of the token age, in whole seconds since the epoch.
    void setClockForTesting(std::function<qint64()> clock);

    // The notice of a request dropped because the token could not be refreshed.
    static QString signInExpiredNotice();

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
    void initHttp();
    void httpPost(const QNetworkRequest &req, const QByteArray &json);
    void httpGet(const QNetworkRequest &req);
    void httpAbort(int tag);
    // A request was dropped because the token could not be refreshed; emitted once until the next
    // successful refresh.
    void signInExpired();

private:
    // The token check before every request: false when the request must be dropped.
    bool tokenCheck();
    qint64 now() const;
    // Sends one HTTP request of the connection (a POST when body is given) and waits for its
    // tagged result; on expiry the request is aborted and the result is a new Message.
    Message httpExchange(QNetworkRequest request, const QByteArray *body);
    void setService(const QString &url, const QByteArray &token);
    int nextMessageId();
    // The "auth" member of an envelope: the cloud access token in cloud mode, empty in local mode.
    QString envelopeAuth() const;
    void startRetries();
    void onRetryTimeout();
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
    std::function<qint64()> m_clock;
    bool m_signInExpiredShown = false;
    QThread m_workerThread;
    HttpHandler *m_httpHandler = nullptr;
    WebSocketHandler *m_webSocketHandler = nullptr;
    Waiter m_waiter;
    int m_replyDeadline;
    int m_httpDeadline;
    int m_httpTag = 0;
    mutable QMutex m_serviceLock;
    QString m_serviceUrl;
    QByteArray m_serviceToken;
    // Connect requests handed to the transport; it numbers its attempts the same way.
    quint64 m_connectRequests = 0;
    // A connect request is waiting for its outcome (retry ticks meanwhile are skipped).
    bool m_connecting = false;
    QList<QPointer<ReplyBase>> m_listening;
};

template<typename T>
QSharedPointer<Reply<T>> Connection::send(const QString &query)
{
    if (!tokenCheck())
        return {};
    const int msgId = nextMessageId();
    auto *reply = new Reply<T>(m_webSocketHandler, msgId);
    reply->setQuery(query);
    reply->setAwaitedField(ReplyBase::responseKey(query));
    listen(reply);
    QSharedPointer<Reply<T>> shared(reply, [](Reply<T> *r) { delete r; });
    emit sendWS(envelope(query, msgId, envelopeAuth()));
    return shared;
}
