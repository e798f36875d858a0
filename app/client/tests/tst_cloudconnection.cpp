// The client's HTTP side against an HTTPS stand-in with certificates made here: the Message of
// an answer, the conversion of finished replies, the worker-thread transport and the bound on
// every wait.
#include "api.h"
#include "httphandler.h"
#include "httpsstandin.h"
#include "message.h"
#include "testcertificates.h"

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

Q_DECLARE_METATYPE(StandInAnswer)

class TestCloudConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void messageSet_data();
    void messageSet();
    void messageSetKeepsAbsentFields();

    void replyConversion_data();
    void replyConversion();
    void refusedConnection();
    void silentServerEndsAtTheBound();
    void untrustedCertificateFails();

    void handlerOnWorkerThread();

private:
    Message get(const QString &path, int deadlineMs = API::HTTPDeadline);

    std::unique_ptr<TestCertificates> m_certificates;
    std::unique_ptr<HttpsStandIn> m_standIn;
    QNetworkAccessManager m_manager;
};

void TestCloudConnection::initTestCase()
{
    m_certificates = std::make_unique<TestCertificates>();
    QVERIFY2(m_certificates->error().isEmpty(), qPrintable(m_certificates->error()));
    m_certificates->trust();
    m_standIn = std::make_unique<HttpsStandIn>(*m_certificates);
    QVERIFY(m_standIn->port() != 0);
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
    QTest::addRow("status as text, message as number")
        << QByteArray(R"({"status":"true","message":5})") << false << "" << QJsonObject();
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
    QCOMPARE(m.code, -1);
    QCOMPARE(m.status, false);
    m.set(201, QJsonDocument::fromJson(answer).object());
    QCOMPARE(m.code, 201);
    QCOMPARE(m.status, status);
    QCOMPARE(m.message, message);
    QCOMPARE(m.data, data);
}

void TestCloudConnection::messageSetKeepsAbsentFields()
{
    Message m;
    m.set(200, QJsonObject{{"status", true}, {"message", "first"}, {"a", 1}});
    m.set(200, QJsonObject{{"b", 2}});
    QCOMPARE(m.status, true);
    QCOMPARE(m.message, QStringLiteral("first"));
    QCOMPARE(m.data, (QJsonObject{{"a", 1}, {"b", 2}}));
}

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
    QTest::addRow("no status member") << StandInAnswer::json(200, R"({"ticket":"abc"})") << 200
                                      << false << false << QJsonObject{{"ticket", "abc"}};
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
    StandInAnswer silent;
    silent.silent = true;
    m_standIn->script("GET", "/silent", silent);
    QElapsedTimer timer;
    timer.start();
    const Message m = get("/silent", 400);
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(m.code, 0);
    QCOMPARE(m.status, false);
    QVERIFY(!m.message.isEmpty());
    QCOMPARE(m_standIn->requestCount(), 1);
}

void TestCloudConnection::untrustedCertificateFails()
{
    TestCertificates strangers;
    QVERIFY(strangers.error().isEmpty());
    HttpsStandIn untrusted(strangers);
    untrusted.script("GET", "/", StandInAnswer::json(200, R"({"status":true})"));
    QScopedPointer<QNetworkReply> reply(m_manager.get(QNetworkRequest(QUrl(untrusted.origin()))));
    const Message m = Message::waitForReply(*reply, API::HTTPDeadline);
    QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
    QCOMPARE(m.code, 0);
    QCOMPARE(m.status, false);
    QCOMPARE(untrusted.requestCount(), 0);
}

void TestCloudConnection::handlerOnWorkerThread()
{
    QThread worker;
    auto *handler = new HttpHandler;
    handler->moveToThread(&worker);
    connect(&worker, &QThread::finished, handler, &QObject::deleteLater);
    worker.start();
    const auto stop = qScopeGuard([&] {
        worker.quit();
        worker.wait();
    });
    QMetaObject::invokeMethod(handler, &HttpHandler::init, Qt::QueuedConnection);

    struct Result
    {
        Message message;
        int tag;
        bool onWorker;
    };
    QList<Result> results;
    QMutex mutex;
    connect(
        handler, &HttpHandler::finished, handler,
        [&](const Message &m, int tag) {
            QMutexLocker lock(&mutex);
            results.append({m, tag, QThread::currentThread() == &worker});
        },
        Qt::DirectConnection);

    StandInAnswer slow = StandInAnswer::json(200, R"({"status":true,"message":"slow"})");
    slow.delayMs = 400;
    m_standIn->script("POST", "/slow", slow);
    m_standIn->script("GET", "/fast",
                      StandInAnswer::json(200, R"({"status":true,"message":"fast"})"));
    StandInAnswer silent;
    silent.silent = true;
    m_standIn->script("GET", "/silent", silent);

    QNetworkRequest first(QUrl(m_standIn->origin() + "/slow"));
    first.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    HttpHandler::setTag(first, 1);
    QNetworkRequest second(QUrl(m_standIn->origin() + "/fast"));
    HttpHandler::setTag(second, 2);
    QNetworkRequest third(QUrl(m_standIn->origin() + "/silent"));
    HttpHandler::setTag(third, 3);
    QMetaObject::invokeMethod(handler, [&] { handler->post(first, "{}"); });
    QMetaObject::invokeMethod(handler, [&] { handler->get(second); });
    QMetaObject::invokeMethod(handler, [&] { handler->get(third); });

    const auto resultCount = [&] {
        QMutexLocker lock(&mutex);
        return results.size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(resultCount(), 2, 10000);
    QCOMPARE(m_standIn->requestCount(), 3);
    QMetaObject::invokeMethod(handler, [&] { handler->abort(3); });
    QTRY_COMPARE_WITH_TIMEOUT(resultCount(), 3, 10000);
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

QTEST_GUILESS_MAIN(TestCloudConnection)
#include "tst_cloudconnection.moc"
