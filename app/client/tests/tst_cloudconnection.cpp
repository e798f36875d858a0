// The cloud connection. Its HTTP side against an HTTPS stand-in with certificates made here:
// the Message of an answer, the conversion of finished replies, the worker-thread transport and
// the bound on every wait. Then tickets, tokens, regions and access changes against the real
// cloud-mode tessaro-service, with a stand-in privilege endpoint and the stand-in account
// service.
#include "api.h"
#include "cloudstandin.h"
#include "connection.h"
#include "datahelper.h"
#include "httphandler.h"
#include "message.h"
#include "testcertificates.h"

#include "support/cloudsetup.h"
#include "support/privilegeendpoint.h"
#include "support/serviceprocess.h"
#include "testprogram.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <memory>

// Makes StandInAnswer storable in a QVariant. The "answer" column of replyConversion_data() and
// the QFETCH that reads it need this.
Q_DECLARE_METATYPE(StandInAnswer)

class TestCloudConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and before each row of a data-driven one, so
    // request counts start again from zero in each.
    void init();

    void messageSet_data();
    void messageSet();
    void messageSetKeepsAbsentFields();
    void messageToVariantMap();

    void replyConversion_data();
    void replyConversion();
    void refusedConnection();
    void silentServerEndsAtTheBound();
    void untrustedCertificateFails();

    void handlerOnWorkerThread();

    void connectOpenAndAccessChanges();
    void anotherSessionTakesOver();
    void ticketRefusedTwice();
    void refusedTicketOrHostSendsNothing();
    void tokenAge();
    void failedRefreshDropsTheRequest();
    void lateRefreshChangesNoToken();
    void logoutAndDisconnect();
    void regionSwitchBeforeOpen();

private:
    // A user with a fresh token, signed in to region "eu" of the cloud service.
    QString signIn(DataHelper &data, const QString &region = QStringLiteral("eu"));
    // Signs with the same key that initTestCase() gives the service, which is why the service
    // accepts the result.
    QString token(const QString &user) const;
    // The party hook of the cloud service, as the project manager calls it.
    int partyHook(const QString &user, const QString &project, const QString &right, bool revoke);

    Message get(const QString &path, int deadlineMs = API::HTTPDeadline);

    std::unique_ptr<CloudStandIn> m_cloud;
    // Borrowed from m_cloud, which owns the server; valid as long as m_cloud is.
    HttpsStandIn *m_standIn = nullptr;
    QNetworkAccessManager m_manager;

    // Members are destroyed in reverse order of declaration, so the service object goes before the
    // privilege endpoint and the directory it was started with. Keep this order.
    std::unique_ptr<tessaro::testing::TemporaryDirectory> m_serviceDir;
    std::unique_ptr<tessaro::testing::PrivilegeEndpoint> m_privileges;
    std::unique_ptr<tessaro::testing::ServiceProcess> m_service;
    quint16 m_servicePort = 0;
};

namespace {

// Shared by the service's configuration and token(). Both sides must hold the same value, or each
// sign-in to the service would fail.
const std::string tokenKey = "cloud-connection-test-key-0123456789";
const QString hookSecret = QStringLiteral("cloud-connection-hook-secret");

// Records, in order, the tickets of the connect requests and the requests sent over the
// WebSocket.
struct WireLog
{
    // The lambdas keep this object's address, so it must not be copied or moved, and must exist as
    // long as the connection can still emit.
    explicit WireLog(Connection *connection)
    {
        QObject::connect(connection, &Connection::connectRemote, connection,
                         [this](const QString &ticket) { events.append("connect " + ticket); });
        QObject::connect(connection, &Connection::sendWS, connection, [this](const QString &text) {
            // The envelope is stored first because the next line reads the request text back from
            // it.
            envelopes.append(QJsonDocument::fromJson(text.toUtf8()).object());
            events.append("send " + envelopes.last().value("json_data").toString());
        });
    }
    QStringList events;
    QList<QJsonObject> envelopes;
};

// The info of a cloud project. A cloud service that keeps its projects in SQLite files answers
// the file's name ("<uuid>.tpj") as the project's name, so that is the name asked for here.
QJsonObject projectInfo(const QString &uuid, const QString &region)
{
    return QJsonObject{{"name", uuid + ".tpj"}, {"project_uuid", uuid}, {"region", region}};
}

} // namespace

void TestCloudConnection::initTestCase()
{
    m_cloud = std::make_unique<CloudStandIn>();
    QVERIFY2(m_cloud->error().isEmpty(), qPrintable(m_cloud->error()));
    m_standIn = &m_cloud->server();
    QVERIFY(m_standIn->port() != 0);

    using namespace tessaro::testing;
    m_serviceDir = std::make_unique<TemporaryDirectory>();
    m_privileges = std::make_unique<PrivilegeEndpoint>();
    m_servicePort = freeTcpPort();
    // The three settings tie the process to this test: the key that token() signs with, the place
    // where the service asks for a user's right to a project, and the secret that partyHook()
    // sends.
    m_service = startCloudService(*m_serviceDir, m_servicePort,
                                  {{"token_private_key", tokenKey},
                                   {"project_privilege_endpoint", m_privileges->urlTemplate()},
                                   {"partyhook_secret", hookSecret.toStdString()}});
    QVERIFY(TestCertificates::trustFile(QString::fromStdString(m_serviceDir->file("cert.pem"))));
}

QString TestCloudConnection::token(const QString &user) const
{
    return QString::fromStdString(tessaro::testing::signedAccessToken(user.toStdString(), tokenKey));
}

// Sends nothing itself: it only gives the connection its tokens and sets the region and the host
// map. A random user per call keeps the sessions and rights of one test out of another.
QString TestCloudConnection::signIn(DataHelper &data, const QString &region)
{
    const QString user = QString::fromStdString(tessaro::testing::randomUuid());
    data.connection()->setTokens(token(user), "R1");
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_servicePort);
    // The API object is shared by the whole program and init() does not reset it. A test that
    // depends on the region or the host map must set it again.
    API::instance()->setCurrentRegion(region);
    // Both regions lead to the same service, so a region switch can be seen in the tickets and
    // connects but not in the host.
    API::instance()->setRegionalServiceMap(QJsonObject{{"euv2", host}, {"usv2", host}});
    return user;
}

// Returns the HTTP status of the hook call, 200 when the service took the change. The effect on a
// connected client arrives separately over its WebSocket, so callers wait for the signal.
int TestCloudConnection::partyHook(const QString &user, const QString &project,
                                   const QString &right, bool revoke)
{
    QNetworkRequest request(
        QUrl(QStringLiteral("https://127.0.0.1:%1/v1/partyhook").arg(m_servicePort)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization", "Bearer " + hookSecret.toLatin1());
    const QJsonObject body{{"user", user},
                           {"project", project},
                           {"privilege", right},
                           {"revoke", revoke},
                           {"all", false}};
    // The network manager leaves the deletion of a reply to its caller. waitForReply() takes a
    // reference, so the scoped pointer keeps the reply alive during the wait and frees it
    // afterwards.
    QScopedPointer<QNetworkReply> reply(m_manager.post(request, QJsonDocument(body).toJson()));
    return Message::waitForReply(*reply, API::HTTPDeadline).code;
}

void TestCloudConnection::init()
{
    m_standIn->reset();
}

Message TestCloudConnection::get(const QString &path, int deadlineMs)
{
    QNetworkRequest request(QUrl(m_standIn->origin() + path));
    QScopedPointer<QNetworkReply> reply(m_manager.get(request));
    return Message::waitForReply(*reply, deadlineMs);
}

// The rows fix the rule that "status" and "message" are taken out of the object, whatever their
// type, and that the remaining members become data.
void TestCloudConnection::messageSet_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QJsonObject>("data");

    QTest::addRow("refusal") << QByteArray(R"({"status":false,"message":"Unable to open database"})")
                             << false << "Unable to open database" << QJsonObject();
    QTest::addRow("success with a member")
        << QByteArray(R"({"status":true,"message":"done","project_json":{"a":1}})") << true
        << "done" << QJsonObject{{"project_json", QJsonObject{{"a", 1}}}};
    // The text "true" is not a boolean and 5 is not a string, so the fields stay false and empty.
    // Both members are still removed, which leaves data empty.
    QTest::addRow("status as text, message as number")
        << QByteArray(R"({"status":"true","message":5})") << false << "" << QJsonObject();
    // "Status" and "Message" are ordinary members here: they stay in data and do not touch the
    // fields.
    QTest::addRow("keys are case-sensitive")
        << QByteArray(R"({"Status":true,"Message":"x"})") << false << ""
        << QJsonObject{{"Status", true}, {"Message", "x"}};
    QTest::addRow("null status") << QByteArray(R"({"status":null,"ticket":"T"})") << false << ""
                                 << QJsonObject{{"ticket", "T"}};
}

void TestCloudConnection::messageSet()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, status);
    QFETCH(QString, message);
    QFETCH(QJsonObject, data);
    Message m;
    // A new Message has code -1, which keeps it apart from a request that failed without an HTTP
    // answer, where the code is 0.
    QCOMPARE(m.code, -1);
    QCOMPARE(m.status, false);
    m.set(201, QJsonDocument::fromJson(answer).object());
    QCOMPARE(m.code, 201);
    QCOMPARE(m.status, status);
    QCOMPARE(m.message, message);
    QCOMPARE(m.data, data);
}

// A second set() on the same object merges. The second call brings neither status nor message, so
// true and "first" remain, and {"b":2} joins {"a":1} instead of replacing it.
void TestCloudConnection::messageSetKeepsAbsentFields()
{
    Message m;
    m.set(200, QJsonObject{{"status", true}, {"message", "first"}, {"a", 1}});
    m.set(200, QJsonObject{{"b", 2}});
    QCOMPARE(m.status, true);
    QCOMPARE(m.message, QStringLiteral("first"));
    QCOMPARE(m.data, (QJsonObject{{"a", 1}, {"b", 2}}));
}

// Both forms of the map that QML receives: the data as JSON text or as a map.
void TestCloudConnection::messageToVariantMap()
{
    Message m;
    m.set(403, QJsonObject{{"status", false},
                           {"message", "No access"},
                           {"n", 1},
                           {"list", QJsonArray{"a"}}});
    const QVariantMap text = m.toVariantMap(true);
    // QVariantMap sorts its keys, so this comparison does not depend on the order of insertion.
    QCOMPARE(text.keys(), (QStringList{"message", "status", "status_code", "value"}));
    QCOMPARE(text.value("status_code").toInt(), 403);
    QCOMPARE(text.value("status").toBool(), false);
    QCOMPARE(text.value("message").toString(), QStringLiteral("No access"));
    QCOMPARE(text.value("value").type(), QVariant::String);
    // A line break shows that the text is the indented form of the JSON, not the compact one.
    QVERIFY(text.value("value").toString().contains(QLatin1Char('\n')));
    QCOMPARE(QJsonDocument::fromJson(text.value("value").toByteArray()).object(), m.data);
    const QVariantMap map = m.toVariantMap(false);
    QCOMPARE(map.value("value").toMap(), m.data.toVariantMap());
    // An empty data object still gives valid JSON text, so QML receives an object with no members
    // and not an empty string.
    QCOMPARE(Message().toVariantMap(true).value("value").toString().trimmed(),
             QStringLiteral("{\n}"));
}

// Two rules are covered. With a 200, a body that is not a JSON object counts as an empty one, so
// status stays false. With an error status, the whole body is dropped.
void TestCloudConnection::replyConversion_data()
{
    QTest::addColumn<StandInAnswer>("answer");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("status");
    QTest::addColumn<bool>("errorText");
    QTest::addColumn<QJsonObject>("data");

    QTest::addRow("object") << StandInAnswer::json(200, R"({"status":true,"message":"ok","n":1})")
                            << 200 << true << false << QJsonObject{{"n", 1}};
    QTest::addRow("array body") << StandInAnswer::json(200, "[]") << 200 << false << false
                                << QJsonObject();
    QTest::addRow("empty body") << StandInAnswer::json(200, "") << 200 << false << false
                                << QJsonObject();
    QTest::addRow("not JSON") << StandInAnswer::json(200, "<html>") << 200 << false << false
                              << QJsonObject();
    // Without a status member the result is false even though the HTTP code is 200, yet the ticket
    // can still be read from data.
    QTest::addRow("no status member") << StandInAnswer::json(200, R"({"ticket":"abc"})") << 200
                                      << false << false << QJsonObject{{"ticket", "abc"}};
    // The body claims success with "status":true and carries "n":1; the 404 outweighs it, so
    // status is false and data is empty.
    QTest::addRow("404 with JSON")
        << StandInAnswer::json(404, R"({"status":true,"message":"gone","n":1})") << 404 << false
        << true << QJsonObject();
    QTest::addRow("401") << StandInAnswer::json(401, R"({"status":false,"message":"expired"})")
                         << 401 << false << true << QJsonObject();
}

void TestCloudConnection::replyConversion()
{
    QFETCH(StandInAnswer, answer);
    QFETCH(int, code);
    QFETCH(bool, status);
    QFETCH(bool, errorText);
    QFETCH(QJsonObject, data);
    m_standIn->script("GET", "/answer", answer);
    const Message m = get("/answer");
    QCOMPARE(m.code, code);
    QCOMPARE(m.status, status);
    QCOMPARE(m.data, data);
    if (errorText) {
        // The network layer's text, not the body's "message".
        QVERIFY(!m.message.isEmpty());
        QVERIFY(m.message != QStringLiteral("gone"));
        QVERIFY(m.message != QStringLiteral("expired"));
    }
}

// Listening picks a free port, and leaving the inner block closes it again. The connection attempt
// then goes to a port where nothing listens and fails without an HTTP status, hence code 0.
void TestCloudConnection::refusedConnection()
{
    quint16 port = 0;
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        port = server.serverPort();
    }
    QScopedPointer<QNetworkReply> reply(
        m_manager.get(QNetworkRequest(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port)))));
    const Message m = Message::waitForReply(*reply, API::HTTPDeadline);
    QCOMPARE(m.code, 0);
    QCOMPARE(m.status, false);
    QVERIFY(!m.message.isEmpty());
    QCOMPARE(m.data, QJsonObject());
}

void TestCloudConnection::silentServerEndsAtTheBound()
{
    const StandInAnswer silent = StandInAnswer::silence();
    m_standIn->script("GET", "/silent", silent);
    QElapsedTimer timer;
    timer.start();
    const Message m = get("/silent", 400);
    // The bound is 400 ms. The check allows 5000 so that a slow machine does not fail it, while a
    // wait without an end still would.
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(m.code, 0);
    QCOMPARE(m.status, false);
    QVERIFY(!m.message.isEmpty());
    // The request did reach the server, so it was the wait for the answer that ended, not a failed
    // connection.
    QCOMPARE(m_standIn->requestCount(), 1);
}

void TestCloudConnection::untrustedCertificateFails()
{
    // A second set of certificates that is not registered as trusted, unlike the service's in
    // initTestCase().
    TestCertificates strangers;
    QVERIFY(strangers.error().isEmpty());
    HttpsStandIn untrusted(strangers);
    untrusted.script("GET", "/", StandInAnswer::json(200, R"({"status":true})"));
    // Does not use get(), because that frees the reply before returning and the test still has to
    // read its error().
    QScopedPointer<QNetworkReply> reply(m_manager.get(QNetworkRequest(QUrl(untrusted.origin()))));
    const Message m = Message::waitForReply(*reply, API::HTTPDeadline);
    QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
    QCOMPARE(m.code, 0);
    QCOMPARE(m.status, false);
    // The handshake ends before any HTTP is exchanged, so neither path nor headers were sent to
    // the untrusted server.
    QCOMPARE(untrusted.requestCount(), 0);
}

void TestCloudConnection::handlerOnWorkerThread()
{
    QThread worker;
    auto *handler = new HttpHandler;
    handler->moveToThread(&worker);
    // The handler has no parent and lives in the worker, so it is deleted there when the thread
    // finishes.
    connect(&worker, &QThread::finished, handler, &QObject::deleteLater);
    worker.start();
    // QCOMPARE and QVERIFY return from the function when they fail. The guard stops the thread on
    // those exits too; destroying a QThread that still runs would abort the program.
    const auto stop = qScopeGuard([&] {
        worker.quit();
        worker.wait();
    });
    // Queued, so that init() runs in the worker and whatever it creates belongs to that thread.
    // Events for one object are delivered in order, so it runs before the requests posted below.
    QMetaObject::invokeMethod(handler, &HttpHandler::init, Qt::QueuedConnection);

    struct Result
    {
        Message message;
        int tag;
        bool onWorker;
    };
    QList<Result> results;
    QMutex mutex;
    // The direct connection runs the lambda in the thread that emits, which makes onWorker a real
    // check. A queued call would run in the handler's thread no matter where the signal came from.
    // The mutex is needed because the test thread reads results meanwhile.
    connect(
        handler, &HttpHandler::finished, handler,
        [&](const Message &m, int tag) {
            QMutexLocker lock(&mutex);
            results.append({m, tag, QThread::currentThread() == &worker});
        },
        Qt::DirectConnection);

    StandInAnswer slow = StandInAnswer::json(200, R"({"status":true,"message":"slow"})");
    // Holds back the first request by 400 ms so that the second one, sent after it, finishes
    // first.
    slow.delayMs = 400;
    m_standIn->script("POST", "/slow", slow);
    m_standIn->script("GET", "/fast",
                      StandInAnswer::json(200, R"({"status":true,"message":"fast"})"));
    const StandInAnswer silent = StandInAnswer::silence();
    m_standIn->script("GET", "/silent", silent);

    QNetworkRequest first(QUrl(m_standIn->origin() + "/slow"));
    first.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // The tag travels with the request and comes back in finished(). It is also how abort() finds
    // the request to end.
    HttpHandler::setTag(first, 1);
    QNetworkRequest second(QUrl(m_standIn->origin() + "/fast"));
    HttpHandler::setTag(second, 2);
    QNetworkRequest third(QUrl(m_standIn->origin() + "/silent"));
    HttpHandler::setTag(third, 3);
    // The handler lives in another thread, so these calls are queued and return at once. The
    // lambdas refer to the local requests, which must stay in scope until the worker has run them.
    QMetaObject::invokeMethod(handler, [&] { handler->post(first, "{}"); });
    QMetaObject::invokeMethod(handler, [&] { handler->get(second); });
    QMetaObject::invokeMethod(handler, [&] { handler->get(third); });

    const auto resultCount = [&] {
        QMutexLocker lock(&mutex);
        return results.size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(resultCount(), 2, 10000);
    // All three requests have arrived by now, so abort(3) meets a request in flight and not one
    // still waiting to be sent.
    QCOMPARE(m_standIn->requestCount(), 3);
    QMetaObject::invokeMethod(handler, [&] { handler->abort(3); });
    QTRY_COMPARE_WITH_TIMEOUT(resultCount(), 3, 10000);
    // Taken only after the last wait: resultCount() locks the same mutex, which is not recursive,
    // so holding it earlier would deadlock.
    QMutexLocker lock(&mutex);
    // Two answers in the order they finished, then the aborted request as a network error.
    QCOMPARE(results.at(0).tag, 2);
    QCOMPARE(results.at(0).message.message, QStringLiteral("fast"));
    QCOMPARE(results.at(1).tag, 1);
    QCOMPARE(results.at(1).message.message, QStringLiteral("slow"));
    QCOMPARE(results.at(2).tag, 3);
    QCOMPARE(results.at(2).message.code, 0);
    QCOMPARE(results.at(2).message.status, false);
    for (const Result &result : results)
        QVERIFY(result.onWorker);
}

void TestCloudConnection::connectOpenAndAccessChanges()
{
    DataHelper data;
    WireLog wire(data.connection());
    const QString user = signIn(data);
    const QString project = QString::fromStdString(tessaro::testing::randomUuid());
    // The service asks the privilege endpoint for the right, so it must be in place before the
    // project is opened.
    m_privileges->setRight(user.toStdString(), project.toStdString(), "write");

    QVERIFY(data.connectToServer(true));
    QVERIFY(data.connection()->isRemote());
    const QString url = data.connection()->serviceUrl();
    QVERIFY2(url.startsWith(
                 QStringLiteral("wss://127.0.0.1:%1/v1/tessaro?ticket=").arg(m_servicePort)),
             qPrintable(url));
    QCOMPARE(wire.events.size(), 1);
    // The part after "ticket=" equals the ticket given with connectRemote, so the signal and the
    // URL carry the same one.
    QCOMPARE(wire.events.first(), "connect " + url.section("ticket=", 1));

    QVERIFY(data.openProject(projectInfo(project, "eu")));
    QVERIFY(data.isOpen());
    QCOMPARE(data.accessName(), QStringLiteral("write"));
    QCOMPARE(wire.envelopes.last().value("auth").toString(), data.connection()->accessToken());
    // Opening the project is the first request on this connection: connecting and fetching the
    // ticket use no number.
    QCOMPARE(wire.envelopes.last().value("msg_id").toString(), QStringLiteral("i_1"));

    // Created after the open, so the spies count just the changes made by the hook.
    QSignalSpy changed(&data, &DataHelper::accessChanged);
    QSignalSpy revoked(&data, &DataHelper::accessRevoked);
    QCOMPARE(partyHook(user, project, "read", false), 200);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("read"));
    QVERIFY(!data.canMutate(false));
    // Sent straight through the connection, past the check in canMutate(), to show that the
    // service itself refuses a write once the right is "read".
    const ReplyBase refused = data.connection()->sendAndWaitForResponse(
        QStringLiteral("mutation{preferenceCreateOrUpdate(key: \"k\", value: \"v\"){key}}"));
    QVERIFY(!refused.errors().isEmpty());

    // Counted after the refused mutation. The 200 ms wait further down gives a late message time
    // to appear, so an equal count means the client closed the project without sending anything.
    const int sent = wire.envelopes.size();
    QCOMPARE(partyHook(user, project, "", true), 200);
    QTRY_COMPARE(revoked.count(), 1);
    // A revocation is reported by accessRevoked alone; the count is still the one from the change
    // to "read".
    QCOMPARE(changed.count(), 1);
    QVERIFY(!data.isOpen());
    QVERIFY(data.projectInfo().isEmpty());
    QTest::qWait(200);
    QCOMPARE(wire.envelopes.size(), sent);
    data.closeConnection();
}

void TestCloudConnection::anotherSessionTakesOver()
{
    DataHelper first;
    const QString user = signIn(first);
    QVERIFY(first.connectToServer(true));
    QSignalSpy takenOver(&first, &DataHelper::closedDueToAnotherSession);
    QSignalSpy dropped(&first, &DataHelper::wsDisconnected);

    DataHelper second;
    // The same access token means the same user, so the service sees a second session and ends the
    // first.
    second.connection()->setTokens(first.connection()->accessToken(), "R2");
    QVERIFY(second.connectToServer(true));
    QTRY_COMPARE(takenOver.count(), 1);
    QVERIFY(!first.isConnected());
    QVERIFY(second.isConnected());
    // Long enough for an unwanted reconnect or a late wsDisconnected to show. Being replaced is
    // reported by its own signal, and the first client must not take the session back.
    QTest::qWait(2500);
    QCOMPARE(dropped.count(), 0);
    QVERIFY(!first.isConnected());
    second.closeConnection();
}

void TestCloudConnection::ticketRefusedTwice()
{
    m_standIn->script("GET", "/v1/tessaro/ticket",
                      StandInAnswer::json(401, R"({"status":false,"message":"Invalid token"})"));
    m_standIn->script("POST", "/auth/refresh", CloudStandIn::refreshed("A2", "R2"));
    DataHelper data;
    WireLog wire(data.connection());
    data.connection()->setTokens("A1", "R1");
    m_cloud->serveRegion();

    QVERIFY(!data.connectToServer(true));
    QVERIFY(!data.connection()->isRemote());
    const QList<StandInRequest> requests = m_standIn->requests();
    // Ticket, refresh, ticket: a 401 leads to one refresh and one further try, and a second
    // refusal ends the attempt instead of looping.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(0).path, QStringLiteral("/v1/tessaro/ticket"));
    QCOMPARE(requests.at(0).header("Authorization"), QByteArray("Bearer A1"));
    QCOMPARE(requests.at(0).header("User-Agent"), API::userAgent.toUtf8());
    QCOMPARE(requests.at(1).path, QStringLiteral("/auth/refresh"));
    // The refresh is identified by the two tokens in its body; the old access token is not sent as
    // a header as well.
    QCOMPARE(requests.at(1).headerCount("Authorization"), 0);
    QCOMPARE(QJsonDocument::fromJson(requests.at(1).body).object(),
             (QJsonObject{{"access_token", "A1"}, {"refresh_token", "R1"}}));
    QCOMPARE(requests.at(2).path, QStringLiteral("/v1/tessaro/ticket"));
    QCOMPARE(requests.at(2).header("Authorization"), QByteArray("Bearer A2"));
    QVERIFY(wire.events.isEmpty());
}

void TestCloudConnection::refusedTicketOrHostSendsNothing()
{
    // A ticket that is not letters and digits never reaches a URL: the attempt ends.
    m_standIn->script("GET", "/v1/tessaro/ticket",
                      StandInAnswer::json(200, R"({"status":true,"ticket":"abc&x=1"})"));
    DataHelper data;
    data.connection()->setTokens("A1", "R1");
    m_cloud->serveRegion();
    QSignalSpy disconnected(data.connection(), &Connection::disconnected);
    QVERIFY(!data.connectToServer(true));
    QCOMPARE(disconnected.count(), 1);
    // Unlike a 401, a malformed ticket in a successful answer causes neither a refresh nor a
    // second try.
    QCOMPARE(m_standIn->requestCount(), 1);

    // A regional host with a path, or a token with a line break, sends nothing at all.
    m_standIn->reset();
    API::instance()->setRegionalServiceMap(QJsonObject{{"euv2", "127.0.0.1:1/x?"}});
    QVERIFY(!data.connectToServer(true));
    // Puts a valid host back, so that the token is the sole reason why the next attempt fails.
    m_cloud->serveRegion();
    data.connection()->setTokens("A1\r\nX-Evil: 1", "R1");
    QVERIFY(!data.connectToServer(true));
    // The reset came before both attempts, so this zero covers the bad host and the bad token
    // together.
    QCOMPARE(m_standIn->requestCount(), 0);
}

void TestCloudConnection::tokenAge()
{
    DataHelper data;
    WireLog wire(data.connection());
    qint64 clock = 1000000;
    // Must come before signIn(), because setTokens() records the time from which the token's age
    // is counted.
    data.connection()->setClockForTesting([&clock] { return clock; });
    const QString user = signIn(data);
    QVERIFY(data.connectToServer(true));
    // The suffix tells the refreshed token from the first one. The test looks at what is sent, not
    // at how the service answers it.
    const QString fresh = token(user) + "x";
    m_standIn->script("POST", "/auth/refresh", CloudStandIn::refreshed(fresh, "R2"));

    // The age is now exactly 1500, which is still accepted: no refresh goes out. One more makes
    // 1501 and the token is stale, so the next request refreshes first.
    clock += 1500;
    QVERIFY(data.connection()->craftAndSendMessage("{ __typename }"));
    QCOMPARE(m_standIn->requestCount(), 0);
    QVERIFY(!data.connection()->needsRefresh());
    clock += 1;
    QVERIFY(data.connection()->needsRefresh());
    QVERIFY(data.connection()->craftAndSendMessage("{ __typename }"));
    QCOMPARE(m_standIn->requestCount(), 1);
    QCOMPARE(wire.envelopes.size(), 2);
    QCOMPARE(wire.envelopes.at(1).value("auth").toString(), fresh);
    QCOMPARE(wire.envelopes.at(1).value("msg_id").toString(), QStringLiteral("i_2"));
    // The refresh restarts the age at the current clock, 1001501, so hasAccess() has no reason to
    // ask for another one.
    QCOMPARE(data.connection()->tokenTime(), clock);
    QVERIFY(data.connection()->hasAccess());
    QCOMPARE(m_standIn->requestCount(), 1);
    data.closeConnection();
}

void TestCloudConnection::failedRefreshDropsTheRequest()
{
    DataHelper data;
    WireLog wire(data.connection());
    qint64 clock = 1000000;
    data.connection()->setClockForTesting([&clock] { return clock; });
    const QString user = signIn(data);
    QVERIFY(data.connectToServer(true));
    QVERIFY(data.connection()->craftAndSendMessage("{ __typename }"));
    QSignalSpy notice(&data, &DataHelper::signInExpired);

    m_standIn->script("POST", "/auth/refresh", StandInAnswer::json(500, "{}"));
    m_standIn->script("POST", "/auth/refresh",
                      StandInAnswer::json(200, R"({"status":true,"account":{}})"));
    m_standIn->script("POST", "/auth/refresh", CloudStandIn::refreshed(token(user), "R3"));
    const QString before = data.connection()->accessToken();
    clock += 1501;
    QVERIFY(!data.connection()->craftAndSendMessage("{ __typename }"));
    QVERIFY(data.connection()->sendAndWaitForResponse("{ __typename }").data().isEmpty());
    QCOMPARE(wire.envelopes.size(), 1);
    // Neither kind of failure touches the stored tokens, so a later request can try the refresh
    // again.
    QCOMPARE(data.connection()->accessToken(), before);
    // Two requests were dropped but the user is told once.
    QCOMPARE(notice.count(), 1);
    QCOMPARE(notice.first().first().toString(),
             QStringLiteral("Your sign-in has expired; the request was not sent."));

    // The next request that goes out takes the number the dropped ones would have had.
    const ReplyBase reply = data.connection()->sendAndWaitForResponse("{ __typename }");
    QCOMPARE(reply.data().value("__typename").toString(), QStringLiteral("Query"));
    QCOMPARE(wire.envelopes.size(), 2);
    QCOMPARE(wire.envelopes.last().value("msg_id").toString(), QStringLiteral("i_2"));
    QCOMPARE(m_standIn->requestCount(), 3);
    data.closeConnection();
}

void TestCloudConnection::lateRefreshChangesNoToken()
{
    DataHelper data;
    data.connection()->setTokens("A1", "R1");
    // The client gives up after 300 ms while the answer comes at 900. The wait of 1000 then passes
    // that moment, so the second refresh runs when the late answer is due to have arrived, and
    // must end with its own tokens.
    data.connection()->setHttpDeadline(300);
    StandInAnswer late = CloudStandIn::refreshed("LATE", "LATE");
    late.delayMs = 900;
    m_standIn->script("POST", "/auth/refresh", late);
    m_standIn->script("POST", "/auth/refresh", CloudStandIn::refreshed("A2", "R2"));

    QVERIFY(!data.connection()->refreshAccess());
    QCOMPARE(data.connection()->accessToken(), QStringLiteral("A1"));
    QTest::qWait(1000);
    QVERIFY(data.connection()->refreshAccess());
    QCOMPARE(data.connection()->accessToken(), QStringLiteral("A2"));
    QCOMPARE(data.connection()->refreshToken(), QStringLiteral("R2"));
}

void TestCloudConnection::logoutAndDisconnect()
{
    m_standIn->script("POST", "/auth/logout", StandInAnswer::json(200, R"({"status":true})"));
    {
        DataHelper data;
        data.connection()->setTokens("A1", "");
        // With no refresh token there is nothing to revoke: logout() reports success without a
        // request.
        QVERIFY(data.connection()->logout());
        // Local mode: a disconnect does not sign out.
        data.connection()->setTokens("A1", "R1");
        data.connection()->disconnect(true);
        QCOMPARE(m_standIn->requestCount(), 0);
    }
    DataHelper data;
    signIn(data);
    QVERIFY(data.connectToServer(true));
    QSignalSpy disconnected(&data, &DataHelper::wsDisconnected);
    data.closeConnection();
    // The single request comes from closeConnection(), since the local part above sent none.
    QCOMPARE(m_standIn->requestCount(), 1);
    const StandInRequest request = m_standIn->requests().first();
    QCOMPARE(request.path, QStringLiteral("/auth/logout"));
    QCOMPARE(request.headerCount("Authorization"), 0);
    QCOMPARE(QJsonDocument::fromJson(request.body).object(), (QJsonObject{{"refresh_token", "R1"}}));
    QCOMPARE(data.connection()->accessToken(), QString());
    QCOMPARE(data.connection()->refreshToken(), QString());
    // Polled because the signal may come through the event loop after closeConnection() has
    // returned.
    QTRY_COMPARE(disconnected.count(), 1);
}

void TestCloudConnection::regionSwitchBeforeOpen()
{
    DataHelper data;
    WireLog wire(data.connection());
    const QString user = signIn(data, "eu");
    const QString project = QString::fromStdString(tessaro::testing::randomUuid());
    m_privileges->setRight(user.toStdString(), project.toStdString(), "owner");
    QVERIFY(data.connectToServer(true));
    QCOMPARE(wire.events.size(), 1);

    // The project lies in another region than the connection, so openProject() fetches a new
    // ticket and connects again before it sends dbOpen. The expected order is connect, connect,
    // send.
    QVERIFY(data.openProject(projectInfo(project, "US")));
    QCOMPARE(API::instance()->getCurrentRegion(), QStringLiteral("US"));
    QCOMPARE(wire.events.size(), 3);
    QVERIFY(wire.events.at(1).startsWith("connect "));
    QVERIFY(wire.events.at(1) != wire.events.at(0));
    QVERIFY(wire.events.at(2).startsWith("send mutation{dbOpen("));
    // The first connection sent no request and the switch uses no number, so dbOpen is the first.
    QCOMPARE(wire.envelopes.last().value("msg_id").toString(), QStringLiteral("i_1"));
    QCOMPARE(data.accessName(), QStringLiteral("owner"));

    // The same region keeps the connection.
    QVERIFY(data.openProject(projectInfo(project, "US")));
    // Still two connects, the first one and the switch, although the project was opened a second
    // time.
    QCOMPARE(wire.events.filter("connect ").size(), 2);
    // An info without a region connects anew in the current one, which stays.
    QVERIFY(data.openProject(projectInfo(project, "")));
    QCOMPARE(wire.events.filter("connect ").size(), 3);
    QCOMPARE(API::instance()->getCurrentRegion(), QStringLiteral("US"));
    data.closeConnection();
}

// The moc output is included below because the Q_OBJECT class is defined in a .cpp; without it the
// meta-object code would be missing at link time.
TESSARO_TEST_GUILESS_MAIN(TestCloudConnection)
#include "tst_cloudconnection.moc"
