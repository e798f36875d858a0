#include "websockethandler.h"

#include "api.h"
#include "spawnedprocess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaMethod>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <deque>

namespace {

QString s_programForTesting;
int s_startLimitForTesting = 0;
QMutex s_intervalsLock;
WebSocketHandler::Intervals s_intervals;

// The dispatch table: result keys in "data", in the order in which they are looked up, and the
// signal each raises.
using PushSignal = void (WebSocketHandler::*)(const QJsonObject &);
struct PushRow
{
    const char *key;
    PushSignal signal;
    const char *slot;
};

const PushRow pushTable[] = {
    {"motifCreateOrUpdate", &WebSocketHandler::motifSaved, SLOT(onMotifSaved(QJsonObject))},
    {"motifRemove", &WebSocketHandler::motifDeleted, SLOT(onMotifDeleted(QJsonObject))},
    {"groupCreateOrUpdate", &WebSocketHandler::groupSaved, SLOT(onGroupSaved(QJsonObject))},
    {"groupRemove", &WebSocketHandler::groupDeleted, SLOT(onGroupDeleted(QJsonObject))},
    {"groupMotifCreateOrUpdate", &WebSocketHandler::motifGroupSaved,
     SLOT(onMotifGroupSaved(QJsonObject))},
    {"groupMotifRemove", &WebSocketHandler::motifGroupDeleted,
     SLOT(onMotifGroupDeleted(QJsonObject))},
    {"sourceCreateOrUpdate", &WebSocketHandler::sourceSaved, SLOT(onSourceSaved(QJsonObject))},
    {"sourceRemove", &WebSocketHandler::sourceDeleted, SLOT(onSourceDeleted(QJsonObject))},
    {"highlightCreateOrUpdate", &WebSocketHandler::highlightSaved,
     SLOT(onHighlightSaved(QJsonObject))},
    {"highlightRemove", &WebSocketHandler::highlightDeleted, SLOT(onHighlightDeleted(QJsonObject))},
    {"highlightBatchCreateOrUpdate", &WebSocketHandler::batchHighlightsSaved,
     SLOT(onBatchHighlightsSaved(QJsonObject))},
    {"highlightBatchRemove", &WebSocketHandler::batchHighlightsDeleted,
     SLOT(onBatchHighlightsDeleted(QJsonObject))},
    {"memoCreateOrUpdate", &WebSocketHandler::memoSaved, SLOT(onMemoSaved(QJsonObject))},
    {"memoRemove", &WebSocketHandler::memoDeleted, SLOT(onMemoDeleted(QJsonObject))},
    {"memoBatchCreateOrUpdate", &WebSocketHandler::batchMemosSaved,
     SLOT(onBatchMemosSaved(QJsonObject))},
    {"memoBatchRemove", &WebSocketHandler::batchMemosDeleted,
     SLOT(onBatchMemosDeleted(QJsonObject))},
    {"questionCreateOrUpdate", &WebSocketHandler::questionSaved, SLOT(onQuestionSaved(QJsonObject))},
    {"questionRemove", &WebSocketHandler::questionDeleted, SLOT(onQuestionDeleted(QJsonObject))},
    {"questionAnswerCreateOrUpdate", &WebSocketHandler::answerSaved,
     SLOT(onAnswerSaved(QJsonObject))},
    {"questionAnswerRemove", &WebSocketHandler::answerDeleted, SLOT(onAnswerDeleted(QJsonObject))},
    {"sourceMetadataCreateOrUpdate", &WebSocketHandler::metadataSaved,
     SLOT(onMetadataSaved(QJsonObject))},
    {"sourceMetadataRemove", &WebSocketHandler::metadataDeleted,
     SLOT(onMetadataDeleted(QJsonObject))},
    {"sourceMetadataKeyCreateOrUpdate", &WebSocketHandler::metadataKeySaved,
     SLOT(onMetadataKeySaved(QJsonObject))},
    {"sourceMetadataKeyRemove", &WebSocketHandler::metadataKeyDeleted,
     SLOT(onMetadataKeyDeleted(QJsonObject))},
    {"sourceMetadataValueCreateOrUpdate", &WebSocketHandler::metadataValueSaved,
     SLOT(onMetadataValueSaved(QJsonObject))},
    {"sourceMetadataValueRemove", &WebSocketHandler::metadataValueDeleted,
     SLOT(onMetadataValueDeleted(QJsonObject))},
    {"chatMessageCreateOrUpdate", &WebSocketHandler::chatMessageSaved,
     SLOT(onChatMessageSaved(QJsonObject))},
    {"chatMessageRemove", &WebSocketHandler::chatMessageDeleted,
     SLOT(onChatMessageDeleted(QJsonObject))},
};

// The keys of the dispatch table as JSON keys, made once.
const QVector<QString> &pushKeys()
{
    static const QVector<QString> keys = [] {
        QVector<QString> list;
        for (const PushRow &row : pushTable)
            list.append(QLatin1String(row.key));
        return list;
    }();
    return keys;
}

// The number after the two-character prefix of a message id; 0 when it is not a decimal number.
int messageNumber(const QString &msgId)
{
    bool ok = false;
    const int number = msgId.midRef(2).toInt(&ok, 10);
    return ok ? number : 0;
}

QByteArray newToken()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
}

// How long a previous service process is given to end before it is killed.
const int serviceEndLimit = 5000;

} // namespace

// Pushes raised one after another for one receiver on another thread, with nothing else raised
// in between, make a burst: its first push queues one call on the receiver's thread, the later
// ones join it until that call starts, and the call runs their slots in arrival order. Anything
// else the handler raises (a reply that a listener on another thread receives, a connection
// event, an error) closes the burst, so that it reaches the receivers' threads after the pushes
// before it and before the pushes after it, as it would if each push were queued by itself.
struct WebSocketHandler::PushBursts
{
    struct Push
    {
        int slot; // the index of the receiver's slot
        quint64 generation;
        QJsonObject object;
    };
    struct Burst
    {
        QObject *receiver = nullptr;
        quint64 turn = 0;
        bool started = false;
        std::deque<Push> pushes;
    };

    QMutex lock;
    // The burst whose call has not started yet, if any.
    std::shared_ptr<Burst> open;
    // Advanced when the handler raises something else than a push.
    std::atomic<quint64> turn{0};
};

WebSocketHandler::WebSocketHandler()
    : m_pushBursts(std::make_shared<PushBursts>())
{
}

WebSocketHandler::~WebSocketHandler()
{
    qDebug() << "~WebSocketHandler";
    if (pingTimer)
        pingTimer->stop();
    if (pongTimer)
        pongTimer->stop();
    // Nobody listens any more: a closing socket must not report to the connection.
    if (socket) {
        QObject::disconnect(socket, nullptr, this, nullptr);
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->close(QWebSocketProtocol::CloseCodeNormal);
        else
            socket->abort();
    }
    if (serviceProcess) {
        QObject::disconnect(serviceProcess, nullptr, this, nullptr);
        stopService();
    }
    delete socket;
    delete giveUpTimer;
    delete pongTimer;
    delete pingTimer;
}

QString WebSocketHandler::url() const
{
    QMutexLocker locker(&m_sharedLock);
    return m_url;
}

QByteArray WebSocketHandler::localToken() const
{
    QMutexLocker locker(&m_sharedLock);
    return m_token;
}

void WebSocketHandler::setUrl(const QString &url)
{
    QMutexLocker locker(&m_sharedLock);
    m_url = url;
}

void WebSocketHandler::setServiceProgramForTesting(const QString &program)
{
    s_programForTesting = program;
}

QString WebSocketHandler::serviceProgram()
{
    if (!s_programForTesting.isEmpty())
        return s_programForTesting;
    return QCoreApplication::applicationDirPath() + QDir::separator()
           + QStringLiteral("tessaro-service");
}

WebSocketHandler::Intervals WebSocketHandler::intervals()
{
    QMutexLocker locker(&s_intervalsLock);
    return s_intervals;
}

void WebSocketHandler::setIntervalsForTesting(const Intervals &intervals)
{
    QMutexLocker locker(&s_intervalsLock);
    s_intervals = intervals;
}

int WebSocketHandler::startLimit()
{
    return s_startLimitForTesting > 0 ? s_startLimitForTesting : 30000;
}

void WebSocketHandler::setStartLimitForTesting(int milliseconds)
{
    s_startLimitForTesting = milliseconds;
}

int WebSocketHandler::connectPushes(QObject *receiver)
{
    int made = 0;
    if (QObject::connect(this, SIGNAL(errorOccurred(QJsonArray)), receiver,
                         SLOT(onErrorOccurred(QJsonArray))))
        ++made;
    if (QObject::connect(this, SIGNAL(connectionCountChanged(int)), receiver,
                         SLOT(onConnectionCountChanged(int))))
        ++made;
    // The results go through a relay that notes the push generation on the emitting thread and
    // calls the slot only when the generation is still the same when the receiver's thread gets
    // to it: a push of a project that was closed meanwhile never reaches the next project.
    const QMetaObject *meta = receiver->metaObject();
    const std::shared_ptr<std::atomic<quint64>> generation = m_pushGeneration;
    const std::shared_ptr<PushBursts> bursts = m_pushBursts;
    for (const PushRow &row : pushTable) {
        // SLOT() puts a code digit in front of the signature.
        const int index = meta->indexOfSlot(QMetaObject::normalizedSignature(row.slot + 1));
        if (index < 0)
            continue;
        const QMetaMethod slot = meta->method(index);
        QObject::connect(
            this, row.signal, receiver,
            [receiver, slot, generation, bursts](const QJsonObject &obj) {
                const quint64 stamp = generation->load();
                // On the receiver's own thread the slot runs at once, as a direct call would.
                if (receiver->thread() == QThread::currentThread()) {
                    if (generation->load() == stamp)
                        slot.invoke(receiver, Qt::DirectConnection, Q_ARG(QJsonObject, obj));
                    return;
                }
                std::shared_ptr<PushBursts::Burst> started;
                {
                    QMutexLocker locker(&bursts->lock);
                    const quint64 turn = bursts->turn.load();
                    PushBursts::Burst *open = bursts->open.get();
                    if (!open || open->started || open->receiver != receiver || open->turn != turn) {
                        started = std::make_shared<PushBursts::Burst>();
                        started->receiver = receiver;
                        started->turn = turn;
                        bursts->open = started;
                    }
                    bursts->open->pushes.push_back({slot.methodIndex(), stamp, obj});
                }
                if (!started)
                    return;
                QMetaObject::invokeMethod(
                    receiver,
                    [receiver, generation, bursts, started] {
                        std::deque<PushBursts::Push> pushes;
                        {
                            QMutexLocker locker(&bursts->lock);
                            started->started = true;
                            pushes.swap(started->pushes);
                            if (bursts->open == started)
                                bursts->open.reset();
                        }
                        // The slots were checked when connected: each is called as a direct
                        // call would call it.
                        for (const PushBursts::Push &push : pushes) {
                            if (generation->load() != push.generation)
                                continue;
                            void *arguments[] = {nullptr, const_cast<QJsonObject *>(&push.object)};
                            QMetaObject::metacall(receiver, QMetaObject::InvokeMetaMethod,
                                                  push.slot, arguments);
                        }
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        ++made;
    }
    return made;
}

void WebSocketHandler::dropPendingPushes()
{
    ++*m_pushGeneration;
}

void WebSocketHandler::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&WebSocketHandler::messageReceived))
        ++m_frameListeners;
}

void WebSocketHandler::disconnectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&WebSocketHandler::messageReceived))
        --m_frameListeners;
}

void WebSocketHandler::closePushBurst()
{
    ++m_pushBursts->turn;
}

void WebSocketHandler::init()
{
    socket = new QWebSocket(QString(), QWebSocketProtocol::Version13);
    serviceProcess = new SpawnedProcess(this);
    pingTimer = new QTimer;
    pongTimer = new QTimer;
    giveUpTimer = new QTimer;
    alive = false;
    pingTimer->setSingleShot(false);
    pongTimer->setSingleShot(true);
    giveUpTimer->setSingleShot(true);
    connect(pingTimer, &QTimer::timeout, this, &WebSocketHandler::onPingTimeout);
    connect(pongTimer, &QTimer::timeout, this, &WebSocketHandler::onPongTimeout);
    connect(giveUpTimer, &QTimer::timeout, this, &WebSocketHandler::onGiveUpTimeout);
    m_attemptTimer = new QTimer(this);
    m_attemptTimer->setSingleShot(true);
    connect(m_attemptTimer, &QTimer::timeout, this,
            [this] { failAttempt("the local service did not come up in time"); });

    // One reader for the life of the process object: it feeds the port search and the log.
    connect(serviceProcess, &SpawnedProcess::readyReadStandardOutput, this,
            &WebSocketHandler::onServiceOutput);
    connect(serviceProcess, &SpawnedProcess::readyReadStandardError, this,
            &WebSocketHandler::onServiceErrorOutput);
    connect(serviceProcess, &SpawnedProcess::finished, this, &WebSocketHandler::onServiceEnded);
}

void WebSocketHandler::connectLocal()
{
    beginAttempt();
    stopService();

    const QString program = serviceProgram();
    qDebug() << program;
    const QByteArray token = newToken();
    {
        QMutexLocker locker(&m_sharedLock);
        m_token = token;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSARO_LOCAL_TOKEN"), QString::fromLatin1(token));
    m_searchingPort = true;
    // Started in the application's folder, so that no ".env" of the user's working folder
    // redirects it.
    if (!serviceProcess->start(program, {QStringLiteral("-local")}, environment.toStringList(),
                               QCoreApplication::applicationDirPath())) {
        qDebug() << "cannot start" << program << serviceProcess->errorString();
        failAttempt("the local service did not start");
        return;
    }
    m_servicePid = serviceProcess->processId();
}

void WebSocketHandler::connectRemote(const QString &ticket)
{
    beginAttempt();
    // Ticket and regional host are checked before they go into the URL.
    const QString url = API::instance()->tessaroEndpoint(ticket);
    if (url.isEmpty()) {
        failAttempt("the ticket or the regional host was refused");
        return;
    }
    qDebug() << "cloud endpoint of region" << API::instance()->getCurrentRegion();
    openSocket(url, QByteArray());
}

void WebSocketHandler::beginAttempt()
{
    // A pending attempt is given up for the new one.
    if (m_attemptPending)
        failAttempt("a newer connect request");
    retireSocket();
    socket = new QWebSocket(QString(), QWebSocketProtocol::Version13);
    connect(socket, &QWebSocket::connected, this, &WebSocketHandler::onSocketConnected);
    connect(socket, &QWebSocket::disconnected, this, &WebSocketHandler::onSocketDisconnected);
    connect(socket, &QWebSocket::textMessageReceived, this, &WebSocketHandler::onMessageReceived);
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &WebSocketHandler::onError);
    connect(socket, &QWebSocket::pong, this, &WebSocketHandler::onPong);
    // A loss of an earlier connection never ends this attempt.
    giveUpTimer->stop();
    ++m_attempts;
    m_attemptPending = true;
    m_attemptTimer->start(startLimit());
}

void WebSocketHandler::failAttempt(const char *reason)
{
    closePushBurst();
    if (!m_attemptPending)
        return;
    qDebug() << "connect attempt failed:" << reason;
    m_searchingPort = false;
    if (socket) {
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
    emit disconnected();
    endAttempt();
}

void WebSocketHandler::endAttempt()
{
    closePushBurst();
    if (!m_attemptPending)
        return;
    m_attemptPending = false;
    m_attemptTimer->stop();
    emit attemptEnded(m_attempts);
}

void WebSocketHandler::retireSocket()
{
    closePushBurst();
    if (!socket)
        return;
    QWebSocket *old = socket;
    socket = nullptr;
    QObject::disconnect(old, nullptr, this, nullptr);
    old->setParent(this);
    if (old->state() == QAbstractSocket::ConnectedState) {
        connect(old, &QWebSocket::disconnected, old, &QObject::deleteLater);
        old->close(QWebSocketProtocol::CloseCodeNormal);
    } else {
        old->abort();
        old->deleteLater();
    }
    if (m_socketUp) {
        // The closing is reported now: the old socket's own report is no longer listened to.
        m_socketUp = false;
        alive = false;
        pingTimer->stop();
        pongTimer->stop();
        emit disconnected();
    }
}

void WebSocketHandler::stopService()
{
    if (serviceProcess->isRunning()) {
        serviceProcess->terminate();
        if (!serviceProcess->waitForFinished(serviceEndLimit)) {
            serviceProcess->kill();
            serviceProcess->waitForFinished(serviceEndLimit);
        }
    }
    m_servicePid = 0;
}

void WebSocketHandler::onServiceOutput()
{
    const QByteArray bytes = serviceProcess->readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    // The text up to the first zero byte.
    const QString text = QString::fromUtf8(
        bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
    qDebug().noquote() << text;
    if (!m_searchingPort)
        return;
    // Each read is searched by itself: a line split across two reads is found when the service
    // repeats it.
    static const QRegularExpression portLine(QStringLiteral("Port:\\s\\d+"));
    const QRegularExpressionMatch match = portLine.match(text);
    if (!match.hasMatch()) {
        qDebug() << "finding port";
        return;
    }
    m_searchingPort = false;
    const QString port = match.captured().mid(6);
    const QString url
        = QStringLiteral("ws://%1:%2").arg(QHostAddress(QHostAddress::LocalHost).toString(), port);
    qDebug() << "local endpoint is" << url;
    openSocket(url, localToken());
}

void WebSocketHandler::onServiceErrorOutput()
{
    const QByteArray bytes = serviceProcess->readAllStandardError();
    if (!bytes.isEmpty())
        qDebug().noquote() << QString::fromUtf8(bytes);
}

void WebSocketHandler::onServiceEnded()
{
    m_servicePid = 0;
    if (m_searchingPort)
        failAttempt("the local service ended before it printed its port");
}

void WebSocketHandler::openSocket(const QString &url, const QByteArray &token)
{
    setUrl(url);
    QNetworkRequest request{QUrl(url)};
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    socket->open(request);
}

void WebSocketHandler::send(const QString &message)
{
    if (!socket)
        return;
    socket->sendTextMessage(message);
    // Written out now, not from a later turn of this thread's event loop: a blocking request's
    // frame leaves while its caller waits.
    socket->flush();
}

void WebSocketHandler::disconnect()
{
    qDebug() << "client disconnect";
    pingTimer->stop();
    pongTimer->stop();
    giveUpTimer->stop();
    failAttempt("closed by the client");
    retireSocket();
    // Its last lines are read and logged here, before the caller goes on.
    stopService();
}

void WebSocketHandler::onSocketConnected()
{
    closePushBurst();
    alive = true;
    m_socketUp = true;
    giveUpTimer->stop();
    emit connected();
    pingTimer->start(intervals().ping);
    endAttempt();
}

void WebSocketHandler::onPingTimeout()
{
    socket->ping();
    pongTimer->start(intervals().pongTimeout);
}

void WebSocketHandler::onPong(quint64 elapsedTime, const QByteArray &payload)
{
    closePushBurst();
    Q_UNUSED(elapsedTime)
    Q_UNUSED(payload)
    qDebug() << "pong received" << QDateTime::currentDateTime();
    pongTimer->stop();
    if (!alive) {
        emit connectionRetained();
        alive = true;
    }
}

void WebSocketHandler::onPongTimeout()
{
    closePushBurst();
    qDebug() << "pong timeout";
    if (!alive)
        return;
    if (sinceLastMessage.isValid() && sinceLastMessage.elapsed() < intervals().pongTimeout) {
        // The service is busy answering what was sent before the ping, so it is there.
        pongTimer->start(intervals().pongTimeout);
        return;
    }
    qDebug() << "connection lost";
    qDebug() << "disconnected start";
    giveUpTimer->start(intervals().giveUp);
    emit connectionLost();
    alive = false;
}

void WebSocketHandler::onGiveUpTimeout()
{
    qDebug() << "disconnected timeout";
    if (alive)
        return;
    qDebug() << "connection timed out on server, no option to retain the connection";
    pingTimer->stop();
    pongTimer->stop();
    if (!m_socketUp)
        return;
    // Dropped at once, without the closing handshake; the drop is reported here, not by the
    // socket's own signal.
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    onSocketDisconnected();
}

void WebSocketHandler::onSocketDisconnected()
{
    closePushBurst();
    const int code = socket->closeCode();
    qDebug() << code << socket->closeReason() << "disconnected";
    pingTimer->stop();
    pongTimer->stop();
    alive = false;
    m_socketUp = false;
    if (code == 4000)
        emit closedDueToAnotherSession();
    else
        emit disconnected();
    endAttempt();
}

void WebSocketHandler::onError(QAbstractSocket::SocketError err)
{
    closePushBurst();
    Q_UNUSED(err)
    emit error(socket->errorString());
}

void WebSocketHandler::onMessageReceived(const QString &message)
{
    sinceLastMessage.start();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &parseError);
    QJsonObject envelope;
    if (document.isNull())
        qDebug() << "Invalid JSON\n" << message << parseError.errorString();
    else if (!document.isObject())
        qDebug() << "Document is not an object\n";
    else
        envelope = document.object();

    const int status = envelope.value(QLatin1String("status")).toInt();
    if (status == 403) {
        closePushBurst();
        emit accessChanged(API::revokedAccessName());
        return;
    }
    const QJsonObject payload = envelope.value(QLatin1String("json_data")).toObject();
    const int msgId = messageNumber(envelope.value(QLatin1String("msg_id")).toString());
    // Besides the connection's own relay, a listening reply may take a numbered frame on its
    // thread (a frame numbered 0 or less answers no reply).
    if (msgId > 0 && m_frameListeners.load() > 1)
        closePushBurst();
    emit messageReceived(msgId, status, payload);

    if (payload.contains(QLatin1String("errors"))) {
        closePushBurst();
        emit errorOccurred(payload.value(QLatin1String("errors")).toArray());
        return;
    }
    if (payload.contains(QLatin1String("connection_count"))) {
        closePushBurst();
        emit connectionCountChanged(payload.value(QLatin1String("connection_count")).toInt());
        return;
    }
    if (payload.contains(QLatin1String("access_privilege"))) {
        closePushBurst();
        emit accessChanged(payload.value(QLatin1String("access_privilege")).toString());
        return;
    }
    const QJsonObject data = payload.value(QLatin1String("data")).toObject();
    if (!data.isEmpty()) {
        const QVector<QString> &keys = pushKeys();
        for (int row = 0; row < keys.size(); ++row) {
            const auto found = data.constFind(keys.at(row));
            if (found != data.constEnd()) {
                emit(this->*pushTable[row].signal)(found.value().toObject());
                return;
            }
        }
    }
    // An answer that is no push: what its requester does next comes after the pushes before it.
    closePushBurst();
}
