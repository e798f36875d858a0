#pragma once

#include "api.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QTimer;
class QWebSocket;
class SpawnedProcess;

// The WebSocket end of the service client. It lives in the connection's worker thread and owns the
// socket to the project service, the local service process and the keep-alive timers. Incoming
// frames are read here and raised as the signals below; the connection relays the connection
// events and the project session receives the pushes.
class WebSocketHandler : public QObject
{
    Q_OBJECT

public:
    WebSocketHandler();
    ~WebSocketHandler() override;

    // Connects errorOccurred, connectionCountChanged and the 28 push signals, by name, to the
    // receiver's slots of the same names with the prefix "on" (onErrorOccurred(QJsonArray),
    // onConnectionCountChanged(int), onMotifSaved(QJsonObject), ...), each called on the
    // receiver's thread; a push is dropped when dropPendingPushes() was called between its
    // arrival and its turn. Callable from any thread. Returns the number of connections made (30
    // when the receiver has every slot).
    int connectPushes(QObject *receiver);
    // The pushes raised so far and not yet handled by the receiver are dropped when their turn
    // comes. Called when the open project changes. Callable from any thread.
    void dropPendingPushes();

    // The URL of the last opened connection, and the token that the local service started by the
    // last connectLocal() expects as "Authorization: Bearer <token>". Callable from any thread.
    QString url() const;
    QByteArray localToken() const;
    // The process id of the running local service; 0 when none runs.
    qint64 serviceProcessId() const { return m_servicePid.load(); }

    // For tests only: the program that connectLocal() starts in place of the service beside the
    // application. An empty path restores the default.
    static void setServiceProgramForTesting(const QString &program);
    // The program that connectLocal() starts.
    static QString serviceProgram();

    // The keep-alive and retry intervals, in milliseconds.
    struct Intervals
    {
        int ping = 3000;             // between two pings
        int pongTimeout = 2500;      // after a ping, until the connection is taken as lost
        int giveUp = API::WSTimeout; // after a loss, until the socket is given up
        int retry = 2000;            // between two reconnection attempts of the connection
    };
    static Intervals intervals();
    // For tests only: replaces the intervals; default-constructed ones restore the defaults.
    static void setIntervalsForTesting(const Intervals &intervals);

    // Milliseconds that one connect request may take until its socket is connected (30000).
    static int startLimit();
    // For tests only: shortens the limit of startLimit(); 0 restores the default.
    static void setStartLimitForTesting(int milliseconds);

signals:
    void connected();
    void disconnected();
    void closedDueToAnotherSession();
    void connectionLost();
    void connectionRetained();
    void error(const QString &error);
    void messageReceived(int msgId, int status, const QJsonObject &obj);
    void accessChanged(const QString &newAccess);
    void errorOccurred(const QJsonArray &errors);
    void connectionCountChanged(int count);
    void motifSaved(const QJsonObject &obj);
    void motifDeleted(const QJsonObject &obj);
    void groupSaved(const QJsonObject &obj);
    void groupDeleted(const QJsonObject &obj);
    void motifGroupSaved(const QJsonObject &obj);
    void motifGroupDeleted(const QJsonObject &obj);
    void sourceSaved(const QJsonObject &obj);
    void sourceDeleted(const QJsonObject &obj);
    void highlightSaved(const QJsonObject &obj);
    void highlightDeleted(const QJsonObject &obj);
    void batchHighlightsSaved(const QJsonObject &obj);
    void batchHighlightsDeleted(const QJsonObject &obj);
    void memoSaved(const QJsonObject &obj);
    void memoDeleted(const QJsonObject &obj);
    void batchMemosSaved(const QJsonObject &obj);
    void batchMemosDeleted(const QJsonObject &obj);
    void questionSaved(const QJsonObject &obj);
    void questionDeleted(const QJsonObject &obj);
    void answerSaved(const QJsonObject &obj);
    void answerDeleted(const QJsonObject &obj);
    void metadataSaved(const QJsonObject &obj);
    void metadataDeleted(const QJsonObject &obj);
    void metadataKeySaved(const QJsonObject &obj);
    void metadataKeyDeleted(const QJsonObject &obj);
    void metadataValueSaved(const QJsonObject &obj);
    void metadataValueDeleted(const QJsonObject &obj);
    void chatMessageSaved(const QJsonObject &obj);
    void chatMessageDeleted(const QJsonObject &obj);

    // The connect request numbered attempt (the handler counts connectLocal() and
    // connectRemote() calls from 1) has ended: connected, failed, or given up for a later
    // request. Emitted after connected() or disconnected().
    void attemptEnded(quint64 attempt);

public slots:
    void send(const QString &message);
    void connectRemote(const QString &ticket);
    void connectLocal();
    void disconnect();
    void init();

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private slots:
    void onError(QAbstractSocket::SocketError err);
    void onMessageReceived(const QString &message);

private:
    void onSocketConnected();
    void onSocketDisconnected();
    void onPingTimeout();
    void onPong(quint64 elapsedTime, const QByteArray &payload);
    void onPongTimeout();
    void onGiveUpTimeout();
    void onServiceOutput();
    void onServiceErrorOutput();
    void onServiceEnded();
    void beginAttempt();
    void failAttempt(const char *reason);
    void endAttempt();
    void openSocket(const QString &url, const QByteArray &token);
    void retireSocket();
    void stopService();
    void setUrl(const QString &url);
    // Whatever this handler raises next reaches the receivers' threads after the pushes raised
    // so far: the next push starts a new burst.
    void closePushBurst();

    bool alive = false;
    // Since the last message from the service: a pong comes after the answers queued before it.
    QElapsedTimer sinceLastMessage;
    QTimer *pingTimer = nullptr;
    QTimer *pongTimer = nullptr;
    QTimer *giveUpTimer = nullptr;
    QString m_url;
    QWebSocket *socket = nullptr;
    SpawnedProcess *serviceProcess = nullptr;

    // Limits one connect request until its socket is connected.
    QTimer *m_attemptTimer = nullptr;
    quint64 m_attempts = 0;
    bool m_attemptPending = false;
    bool m_searchingPort = false;
    bool m_socketUp = false;
    QByteArray m_token;
    mutable QMutex m_sharedLock;
    std::atomic<qint64> m_servicePid{0};
    // Shared with the relays of connectPushes, which may outlive this object in the queue.
    std::shared_ptr<std::atomic<quint64>> m_pushGeneration = std::make_shared<std::atomic<quint64>>(
        0);
    // The bursts of pushes on their way to the receivers; shared with the relays too.
    struct PushBursts;
    std::shared_ptr<PushBursts> m_pushBursts;
    // The connections to messageReceived; more than there are when some were dropped all at once.
    std::atomic<int> m_frameListeners{0};
};
