// DataHelper's calls to the cloud services outside this system (sign-in, project manager,
// version endpoint), against the HTTPS stand-in: what each call sends, the one retry after a
// refused token, what sign-in stores, the upload's file part, the download's file and the
// version check.
#include "api.h"
#include "cloudstandin.h"
#include "connection.h"
#include "datahelper.h"
#include "message.h"
#include "testprogram.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using Call = std::function<Message(DataHelper &)>;
// Lets the type travel through test data columns and QFETCH. The declaration has to stand outside
// any namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(StandInAnswer)

namespace {

const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
// The two bodies differ in "status" as well as in text; expired is sent with HTTP status 401
// throughout these tests.
const QByteArray ok = R"({"status":true,"message":"done"})";
const QByteArray expired = R"({"status":false,"message":"Token expired"})";

// A body that is not a JSON object gives an empty object, so a comparison with the expected
// members fails.
QJsonObject bodyObject(const StandInRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The marker text tells a missing file from an empty one when a comparison fails.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestCloudCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestShapes_data();
    void requestShapes();
    void retryAfterRefusedToken_data();
    void retryAfterRefusedToken();
    void callsThatAreNeverRepeated();
    void refusedUuidSendsNothing();

    void loginStores_data();
    void loginStores();

    void uploadFilePart_data();
    void uploadFilePart();
    void uploadOfMissingFile();

    void download_data();
    void download();

    void checkForUpdate_data();
    void checkForUpdate();
    void checkForUpdateUnreachable();

private:
    QList<StandInRequest> requestsTo(const QString &path) const;

    // Declared before m_data, so it is destroyed after it and the server outlives its client.
    std::unique_ptr<CloudStandIn> m_cloud;
    // Borrowed from m_cloud, not owned.
    HttpsStandIn *m_standIn = nullptr;
    std::unique_ptr<DataHelper> m_data;
    QTemporaryDir m_dir;
};

void TestCloudCalls::initTestCase()
{
    m_cloud = std::make_unique<CloudStandIn>();
    // A failed check returns from here with m_standIn and m_data still null; Qt Test then runs
    // none of the test functions, so they need no null checks.
    QVERIFY2(m_cloud->error().isEmpty(), qPrintable(m_cloud->error()));
    m_standIn = &m_cloud->server();
    m_data = std::make_unique<DataHelper>();
    // Keeps the cases with a silent server short. The times in download_data() are chosen around
    // this value.
    DataHelper::setHttpDeadlineForTesting(1500);
}

// Runs before every data row, not just every test function. The tokens need setting again because
// a refresh or a sign-in in the row before may have replaced them.
void TestCloudCalls::init()
{
    m_standIn->reset();
    m_data->connection()->setTokens("A1", "R1");
}

// Compares the decoded path alone, so requests with different methods or queries count together:
// GET and POST on /projects are both found.
QList<StandInRequest> TestCloudCalls::requestsTo(const QString &path) const
{
    QList<StandInRequest> found;
    for (const StandInRequest &request : m_standIn->requests()) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

// An empty object in the body column means that the request must carry no body at all.
void TestCloudCalls::requestShapes_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<QJsonObject>("body");

    // The quote in the password has to arrive escaped in the JSON text. No Authorization header is
    // expected, although init() has set a token.
    QTest::addRow("login") << Call([](DataHelper &d) { return d.login("a@b.c", "p\"w"); })
                           << QByteArray("POST") << "/auth/login" << false
                           << QJsonObject{{"email", "a@b.c"},
                                          {"password", "p\"w"},
                                          {"regional_service_map", true}};
    QTest::addRow("projects") << Call([](DataHelper &d) { return d.projects(); })
                              << QByteArray("GET") << "/projects" << true << QJsonObject();
    QTest::addRow("shared") << Call([](DataHelper &d) { return d.projectsShared(); })
                            << QByteArray("GET") << "/projects/share" << true << QJsonObject();
    // Unescaped, "&" would start a second parameter and "#" would cut the query off, so the name
    // arrives whole only if it was percent-encoded.
    QTest::addRow("by name") << Call([](DataHelper &d) { return d.projectByName("R&D #1?"); })
                             << QByteArray("GET") << "/projects" << true << QJsonObject();
    QTest::addRow("create") << Call([](DataHelper &d) { return d.createNewProject("New"); })
                            << QByteArray("POST") << "/projects" << true
                            << QJsonObject{{"name", "New"}};
    // Called without a uuid, the request must leave that member out rather than send it empty.
    QTest::addRow("save as without uuid")
        << Call([](DataHelper &d) { return d.saveAsProject("Copy"); }) << QByteArray("POST")
        << "/projects/saveas" << true << QJsonObject{{"name", "Copy"}};
    QTest::addRow("remove") << Call([](DataHelper &d) { return d.removeProject(uuid); })
                            << QByteArray("DELETE") << "/projects/" + uuid << true << QJsonObject();
}

void TestCloudCalls::requestShapes()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(bool, authorized);
    QFETCH(QJsonObject, body);
    // Only the expected method and path get an answer; a request to any other gets 404 and fails
    // the code check below.
    m_standIn->script(method, path, StandInAnswer::json(200, ok));

    const Message message = call(*m_data);
    QCOMPARE(message.code, 200);
    QVERIFY(message.status);
    QCOMPARE(m_standIn->requestCount(), 1);
    const StandInRequest request = m_standIn->requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    QCOMPARE(request.header("User-Agent"), API::userAgent.toUtf8());
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // Counting the headers also catches a token sent twice, which reading the first value would
    // miss.
    QCOMPARE(request.headerCount("Authorization"), authorized ? 1 : 0);
    if (authorized)
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer A1"));
    if (body.isEmpty()) {
        QCOMPARE(request.body, QByteArray());
    } else {
        QCOMPARE(bodyObject(request), body);
        // Beyond equal members, the bytes must match Qt's indented JSON form. The object
        // comparison comes first because its failure says more.
        QCOMPARE(request.body, QJsonDocument(body).toJson(QJsonDocument::Indented));
    }
    // Only this row has a query to check, so it is picked by its tag instead of giving every row
    // another column.
    if (QTest::currentDataTag() == QByteArray("by name"))
        QCOMPARE(request.queryValue("name"), QStringLiteral("R&D #1?"));
}

// Each row scripts the answers to the call itself and the answer to the token refresh. The code
// column is the result the caller sees, retryToken the header of the second attempt.
void TestCloudCalls::retryAfterRefusedToken_data()
{
    QTest::addColumn<QList<StandInAnswer>>("answers");
    QTest::addColumn<StandInAnswer>("refresh");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("retryToken");

    const StandInAnswer refreshed = CloudStandIn::refreshed("A2", "R2");
    // The first attempt with A1 is refused, the refresh gives A2, and the second attempt with A2
    // succeeds.
    QTest::addRow("401 then 200") << QList<StandInAnswer>{StandInAnswer::json(401, expired),
                                                          StandInAnswer::json(200, ok)}
                                  << refreshed << 200 << QByteArray("Bearer A2");
    QTest::addRow("401 twice") << QList<StandInAnswer>{StandInAnswer::json(401, expired)}
                               << refreshed << 401 << QByteArray("Bearer A2");
    // The second attempt is made even though the refresh failed, and then still carries A1.
    QTest::addRow("failed refresh keeps the old token")
        << QList<StandInAnswer>{StandInAnswer::json(401, expired), StandInAnswer::json(200, ok)}
        << StandInAnswer::json(500, "{}") << 200 << QByteArray("Bearer A1");
}

void TestCloudCalls::retryAfterRefusedToken()
{
    QFETCH(QList<StandInAnswer>, answers);
    QFETCH(StandInAnswer, refresh);
    QFETCH(int, code);
    QFETCH(QByteArray, retryToken);
    // calls and targets belong together by index: the call at i must reach the method and path at
    // i.
    const QList<Call> calls = {
        [](DataHelper &d) { return d.projects(); },
        [](DataHelper &d) { return d.createNewProject("N"); },
        [](DataHelper &d) { return d.removeProject(uuid); },
    };
    const QList<QPair<QByteArray, QString>> targets
        = {{"GET", "/projects"}, {"POST", "/projects"}, {"DELETE", "/projects/" + uuid}};
    for (int i = 0; i < calls.size(); ++i) {
        // init() runs once per row, but a row makes three calls. Without this reset the counts
        // would add up, and the second call would start with A2 instead of A1.
        m_standIn->reset();
        m_data->connection()->setTokens("A1", "R1");
        for (const StandInAnswer &answer : answers)
            m_standIn->script(targets.at(i).first, targets.at(i).second, answer);
        m_standIn->script("POST", "/auth/refresh", refresh);

        const Message message = calls.at(i)(*m_data);
        QCOMPARE(message.code, code);
        const QList<StandInRequest> toManager = requestsTo(targets.at(i).second);
        // Exactly two: the refused attempt and one repetition, whatever the second answer was.
        QCOMPARE(toManager.size(), 2);
        QCOMPARE(toManager.at(0).header("Authorization"), QByteArray("Bearer A1"));
        QCOMPARE(toManager.at(1).header("Authorization"), retryToken);
        // For the POST this shows that the repetition sends its body again; the other two calls
        // have none.
        QCOMPARE(toManager.at(1).body, toManager.at(0).body);
        const QList<StandInRequest> refreshes = requestsTo("/auth/refresh");
        // One refresh per call. It names the old pair of tokens in its body and must not carry the
        // refused token as a header.
        QCOMPARE(refreshes.size(), 1);
        QCOMPARE(refreshes.first().headerCount("Authorization"), 0);
        QCOMPARE(bodyObject(refreshes.first()),
                 (QJsonObject{{"access_token", "A1"}, {"refresh_token", "R1"}}));
    }
}

// Sign-in, download and version check take a 401 as their final answer, with neither a refresh nor
// a second attempt.
void TestCloudCalls::callsThatAreNeverRepeated()
{
    m_standIn->script("POST", "/auth/login", StandInAnswer::json(401, expired));
    m_standIn->script("GET", "/projects/" + uuid + "/file", StandInAnswer::json(401, expired));
    m_standIn->script("GET", "/version/", StandInAnswer::json(401, expired));
    // Scripted to succeed, so that an unwanted refresh would show in the stored token as well as
    // in the request count.
    m_standIn->script("POST", "/auth/refresh", CloudStandIn::refreshed("A2", "R2"));

    QCOMPARE(m_data->login("a", "b").code, 401);
    QVERIFY(!m_data->downloadProject(uuid, QUrl::fromLocalFile(m_dir.filePath("never.tpj"))));
    // A refused version check counts as an update being offered, hence true.
    QVERIFY(DataHelper::checkForUpdate());
    // One request for each of the three calls.
    QCOMPARE(m_standIn->requestCount(), 3);
    QCOMPARE(requestsTo("/auth/refresh").size(), 0);
    QCOMPARE(m_data->connection()->accessToken(), QStringLiteral("A1"));
}

void TestCloudCalls::refusedUuidSendsNothing()
{
    // Put into the path as it stands, this text would lead out of /projects/. The call fails with
    // code -1 instead of sending it.
    const Message removed = m_data->removeProject("../x");
    QCOMPARE(removed.code, -1);
    QCOMPARE(removed.status, false);
    QVERIFY(!m_data->downloadProject("../x", QUrl::fromLocalFile(m_dir.filePath("x.tpj"))));
    // A line break inside the token would begin a further header line, so the call has to fail
    // before anything is sent.
    m_data->connection()->setTokens("A\r\nX-Injected: 1", "R1");
    QCOMPARE(m_data->projects().code, -1);
    // Covers all three calls above, including the download, whose result alone does not tell
    // whether a request went out.
    QCOMPARE(m_standIn->requestCount(), 0);
}

// The last four columns are the state expected after the call, whether newly stored or left from
// before.
void TestCloudCalls::loginStores_data()
{
    QTest::addColumn<StandInAnswer>("answer");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("refresh");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("ticketUrl");

    // The region "EU" selects the map entry "euv2", and its host and port become part of the
    // ticket address.
    QTest::addRow("signed in") << StandInAnswer::json(200, R"({"status":true,"message":"Welcome",
            "account":{"access_token":"T9","refresh_token":"F9","region":"EU","name":"Ann"},
            "regional_service_map":{"euv2":"eu.tessaro.example:8443"}})")
                               << "T9"
                               << "F9"
                               << "EU"
                               << "https://eu.tessaro.example:8443/v1/tessaro/ticket";
    // A successful sign-in replaces the old state even when the answer lacks the values: tokens,
    // region and ticket address all end up empty.
    QTest::addRow("signed in without account")
        << StandInAnswer::json(200, R"({"status":true,"message":"Welcome"})") << ""
        << ""
        << ""
        << "";
    // The HTTP status is 200, but "status" in the body is false, and that decides: the earlier
    // state stays.
    QTest::addRow("refused") << StandInAnswer::json(200, R"({"status":false,"message":"Wrong"})")
                             << "A1"
                             << "R1"
                             << "before"
                             << "https://before.example/v1/tessaro/ticket";
}

void TestCloudCalls::loginStores()
{
    QFETCH(StandInAnswer, answer);
    QFETCH(QString, access);
    QFETCH(QString, refresh);
    QFETCH(QString, region);
    QFETCH(QString, ticketUrl);
    // Known values from before the call let the "refused" row tell kept state from overwritten
    // state. They are set for each row because the API object lives through the whole run.
    API::instance()->setCurrentRegion("before");
    API::instance()->setRegionalServiceMap(QJsonObject{{"beforev2", "before.example"}});
    m_standIn->script("POST", "/auth/login", answer);

    const Message message = m_data->login("ann@example.org", "secret");
    QCOMPARE(m_data->connection()->accessToken(), access);
    QCOMPARE(m_data->connection()->refreshToken(), refresh);
    QCOMPARE(API::instance()->getCurrentRegion(), region);
    QCOMPARE(API::instance()->tessaroTicket().toString(), ticketUrl);
    if (message.status) {
        // Two seconds of tolerance, since the clock may move on between storing the time and
        // reading it here.
        QVERIFY(qAbs(m_data->connection()->tokenTime() - QDateTime::currentSecsSinceEpoch()) <= 2);
    }
}

// sentName is the file name expected in the part's header: a final ".tpj" is dropped in upper or
// lower case, and the rest is kept.
void TestCloudCalls::uploadFilePart_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("sentName");
    QTest::addRow("upper-case extension") << "Study.TPJ"
                                          << "Study";
    // Only the end of the name counts, so ".tpj" in the middle stays.
    QTest::addRow("backup keeps its name") << "study.tpj.bak"
                                           << "study.tpj.bak";
    QTest::addRow("no extension") << "study"
                                  << "study";
    // Blank and percent sign are sent as they are; only the quotes in the last row are escaped.
    QTest::addRow("blank and percent") << "my 100%.tpj"
                                       << "my 100%";
    QTest::addRow("beyond Latin-1")
        << QString::fromUtf8("Zürich Ωmega.tpj") << QString::fromUtf8("Zürich Ωmega");
    // A plain quote would close the quoted file name early, so each one is sent as %22.
    QTest::addRow("quotes cannot end the header") << "say \"hi\".tpj"
                                                  << "say %22hi%22";
}

void TestCloudCalls::uploadFilePart()
{
    QFETCH(QString, fileName);
    QFETCH(QString, sentName);
    const QString path = m_dir.filePath(fileName);
    // The explicit length of 16 keeps the zero byte that ends the literal. The content is thus
    // 300016 bytes with a zero inside, which shows that the upload does not stop there.
    const QByteArray content = QByteArray("SQLite format 3\0", 16) + QByteArray(300000, 'x');
    QVERIFY(writeFile(path, content));
    // Refusing the first attempt makes the file go out twice, so the second must start again from
    // the file's beginning.
    m_standIn->script("POST", "/projects/file", StandInAnswer::json(401, expired));
    m_standIn->script("POST", "/projects/file", StandInAnswer::json(200, ok));
    m_standIn->script("POST", "/auth/refresh", CloudStandIn::refreshed("A2", "R2"));

    const Message message = m_data->uploadProject(QUrl::fromLocalFile(path));
    QCOMPARE(message.code, 200);
    const QList<StandInRequest> uploads = requestsTo("/projects/file");
    QCOMPARE(uploads.size(), 2);
    // Both attempts get the same checks; an empty or shortened second upload would fail here.
    for (const StandInRequest &upload : uploads) {
        QVERIFY(upload.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(upload.header("User-Agent"), API::userAgent.toUtf8());
        const QByteArray disposition
            = "Content-Disposition: form-data; name=\"tpjFile\"; filename=\"" + sentName.toUtf8()
              + "\"\r\n";
        QVERIFY2(upload.body.contains(disposition), upload.body.left(300));
        // The whole file, once, as the part's content.
        QVERIFY(upload.body.contains("\r\n\r\n" + content + "\r\n--"));
    }
    QCOMPARE(uploads.at(1).header("Authorization"), QByteArray("Bearer A2"));
}

// A file that cannot be read ends the call with code -1 before any request is made.
void TestCloudCalls::uploadOfMissingFile()
{
    const Message message = m_data->uploadProject(QUrl::fromLocalFile(m_dir.filePath("none.tpj")));
    QCOMPARE(message.code, -1);
    QCOMPARE(message.status, false);
    QCOMPARE(m_standIn->requestCount(), 0);
}

// replaced tells both the expected return value and whether the target file must hold the new
// content afterwards.
void TestCloudCalls::download_data()
{
    QTest::addColumn<StandInAnswer>("answer");
    QTest::addColumn<bool>("replaced");

    const QByteArray project = QByteArray("new project ") + QByteArray(200000, 'n');
    QTest::addRow("200 replaces") << StandInAnswer::json(200, project) << true;
    QTest::addRow("404 leaves it") << StandInAnswer::json(404, R"({"message":"no"})") << false;
    QTest::addRow("401 leaves it") << StandInAnswer::json(401, expired) << false;
    StandInAnswer cut = StandInAnswer::json(200, project);
    // The headers announce 200012 bytes but only 100000 arrive, so the client can tell that the
    // file is incomplete and must discard it.
    cut.cutAfter = 100000;
    QTest::addRow("cut mid-body leaves it") << cut << false;
    const StandInAnswer silent = StandInAnswer::silence();
    QTest::addRow("silent leaves it") << silent << false;
    // The bound (1500 ms here) counts from the latest byte, not from the request's start.
    StandInAnswer steady = StandInAnswer::json(200, project);
    // 200012 bytes in pieces of 20000 make eleven pieces. Ten gaps of 250 ms take about 2500 ms,
    // longer than the bound of 1500 ms, while each single gap stays well below it.
    steady.pieceBytes = 20000;
    steady.pieceIntervalMs = 250;
    QTest::addRow("steady beyond the bound replaces") << steady << true;
    StandInAnswer stalled = steady;
    // Three pieces arrive, then nothing more, so the bound runs out in the middle of the body.
    stalled.stallAfter = 60000;
    QTest::addRow("stalled mid-body leaves it") << stalled << false;
}

void TestCloudCalls::download()
{
    QFETCH(StandInAnswer, answer);
    QFETCH(bool, replaced);
    const QString path = m_dir.filePath("download.tpj");
    const QByteArray old = "the old project, byte for byte";
    // Written anew for each row, because a successful row before it has replaced the file.
    QVERIFY(writeFile(path, old));
    m_standIn->script("GET", "/projects/" + uuid + "/file", answer);

    QCOMPARE(m_data->downloadProject(uuid, QUrl::fromLocalFile(path)), replaced);
    QCOMPARE(readFile(path), replaced ? answer.body : old);
    // value(0) gives an empty request when none was recorded, so the checks below fail normally
    // where first() would be invalid on an empty list.
    const StandInRequest request = m_standIn->requests().value(0);
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer A1"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(m_standIn->requestCount(), 1);
    // No temporary file stays behind.
    QCOMPARE(QDir(m_dir.path()).entryList({"download*"}, QDir::Files), QStringList{"download.tpj"});
}

// Only the first row offers no update; any answer that does not clearly report the current
// versions counts as an offer.
void TestCloudCalls::checkForUpdate_data()
{
    QTest::addColumn<StandInAnswer>("answer");
    QTest::addColumn<bool>("offered");

    QTest::addRow("current")
        << StandInAnswer::json(200, R"({"auth_service":2,"project_service":3,"tessaro_service":7})")
        << false;
    // 7.5 must not be cut down to 7 and pass as current.
    QTest::addRow("fraction")
        << StandInAnswer::json(200,
                               R"({"auth_service":2,"project_service":3,"tessaro_service":7.5})")
        << true;
    // The text "7" is not taken for the number 7.
    QTest::addRow("text")
        << StandInAnswer::json(200,
                               R"({"auth_service":2,"project_service":3,"tessaro_service":"7"})")
        << true;
    QTest::addRow("missing member")
        << StandInAnswer::json(200, R"({"auth_service":2,"project_service":3})") << true;
    QTest::addRow("newer")
        << StandInAnswer::json(200, R"({"auth_service":2,"project_service":3,"tessaro_service":8})")
        << true;
    // The body is the same as in the "current" row, so only the HTTP status makes the difference.
    QTest::addRow("error status with current body")
        << StandInAnswer::json(500, R"({"auth_service":2,"project_service":3,"tessaro_service":7})")
        << true;
    const StandInAnswer silent = StandInAnswer::silence();
    QTest::addRow("silent, after the bound") << silent << true;
}

void TestCloudCalls::checkForUpdate()
{
    QFETCH(StandInAnswer, answer);
    QFETCH(bool, offered);
    m_standIn->script("GET", "/version/", answer);
    QCOMPARE(DataHelper::checkForUpdate(), offered);
    QCOMPARE(m_standIn->requestCount(), 1);
    const StandInRequest request = m_standIn->requests().first();
    QCOMPARE(request.header("User-Agent"), API::userAgent.toUtf8());
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // The check is made without signing in, so no token goes along even though init() has set one.
    QCOMPARE(request.headerCount("Authorization"), 0);
}

void TestCloudCalls::checkForUpdateUnreachable()
{
    quint16 port = 0;
    {
        // Listening briefly finds a free port. The server is gone at the end of the block, so
        // connecting to that port is then refused.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        port = server.serverPort();
    }
    const QString origin = m_standIn->origin();
    // Only the version address changes; the other two are passed again because the call sets all
    // three.
    API::setBasesForTesting(origin + "/auth", origin + "/projects",
                            QStringLiteral("https://127.0.0.1:%1/version/").arg(port));
    const bool offered = DataHelper::checkForUpdate();
    // Restored before the result is checked: a failing QVERIFY returns at once and would leave the
    // dead address to whatever runs next.
    API::setBasesForTesting(origin + "/auth", origin + "/projects", origin + "/version/");
    QVERIFY(offered);
}

TESSARO_TEST_GUILESS_MAIN(TestCloudCalls)
#include "tst_cloudcalls.moc"
