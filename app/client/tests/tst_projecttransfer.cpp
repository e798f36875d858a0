// The whole-project transfer: to and from the real local service's "/v1/projects/json" with its
// per-launch token, and to and from the project manager's document routes (the HTTPS stand-in)
// in cloud mode.
#include "api.h"
#include "cloudstandin.h"
#include "connection.h"
#include "datahelper.h"
#include "message.h"
#include "testprogram.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Written in canonical form, because a download in cloud mode sends nothing for a project_uuid of
// another shape.
const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

} // namespace

// Moves a whole project as JSON through DataHelper, first with a real local service and then with
// a scripted HTTPS server. QtTest runs the slots in the order declared, and the local tests depend
// on it: localRoundTrip() creates m_local and m_document, localRefusals() and
// localServiceWantsItsToken() use them, and the latter closes the connection. The cloud tests each
// build their own DataHelper and share only the scripted server, which enterCloudMode() resets.
class TestProjectTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void nothingSentBeforeAConnection();
    void localRoundTrip_data();
    void localRoundTrip();
    void localRefusals();
    void localServiceWantsItsToken();

    void cloudDownloadAfterRefusedToken();
    void cloudUploadBody();

private:
    // Puts the connection into cloud mode: a ticket from the stand-in, whose upgrade then fails.
    void enterCloudMode(DataHelper &data);

    std::unique_ptr<CloudStandIn> m_cloud;
    // Points into m_cloud, which owns the server; it is set in initTestCase() and must not be
    // deleted.
    HttpsStandIn *m_standIn = nullptr;
    // Empty until the first row of localRoundTrip() has run, so the local tests after it check for
    // it first.
    std::unique_ptr<DataHelper> m_local;
    QTemporaryDir m_dir;
    // The document downloaded once from the local service, then used as the upload for all rows.
    QJsonObject m_document;
};

// A failure here makes QtTest skip the test functions, so they can use m_standIn without checking
// it.
void TestProjectTransfer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_cloud = std::make_unique<CloudStandIn>();
    QVERIFY2(m_cloud->error().isEmpty(), qPrintable(m_cloud->error()));
    m_standIn = &m_cloud->server();
}

// With no connection made there is neither a local service nor a cloud to ask. Both directions
// must then return at once with code -1, which is no HTTP status.
void TestProjectTransfer::nothingSentBeforeAConnection()
{
    DataHelper data;
    const Message got = data.getProjectAsJSON(QJsonObject{{"name", m_dir.filePath("a.tpj")}});
    QCOMPARE(got.code, -1);
    QCOMPARE(got.status, false);
    const Message sent = data.uploadProjectAsJSON(QJsonObject{{"name", m_dir.filePath("a.tpj")}},
                                                  QJsonObject());
    QCOMPARE(sent.code, -1);
    QCOMPARE(sent.status, false);
}

// These names hold characters with a meaning in a URL. Unescaped, "R&D #3 + more.tpj" would end at
// the "&" as a query value, "#" would start a fragment, and "+" may be read as a blank.
void TestProjectTransfer::localRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("plain") << "copy.tpj";
    QTest::addRow("blanks") << "my copy  2.tpj";
    QTest::addRow("ampersand, hash, plus") << "R&D #3 + more.tpj";
    QTest::addRow("percent and question mark") << "100% done?.tpj";
    QTest::addRow("equals") << "a=b.tpj";
}

void TestProjectTransfer::localRoundTrip()
{
    QFETCH(QString, name);
    // Only the first row starts the service and fetches the document; later rows reuse both.
    if (!m_local) {
        m_local = std::make_unique<DataHelper>();
        // Cloud tokens held from an earlier sign-in never reach the local service.
        m_local->connection()->setTokens("CLOUD-TOKEN", "CLOUD-REFRESH");
        QVERIFY(m_local->connectToServer(false));
        // The test has not created source.tpj, yet asking for it gives a complete document that
        // can serve as upload data.
        const Message source = m_local->getProjectAsJSON(
            QJsonObject{{"name", m_dir.filePath("source.tpj")}});
        QVERIFY2(source.status, qPrintable(source.message));
        QCOMPARE(source.message, QStringLiteral("Project json generated successfully."));
        m_document = source.data.value("project_json").toObject();
        QVERIFY(!m_document.isEmpty());
    }
    const QString path = m_dir.filePath(name);
    // The document goes to a new file under the row's name; project_uuid and region are passed
    // along as a caller with cloud data would have them.
    const Message stored = m_local->uploadProjectAsJSON(QJsonObject{{"name", path},
                                                                    {"project_uuid", uuid},
                                                                    {"region", "eu"}},
                                                        m_document);
    QVERIFY2(stored.status, qPrintable(stored.message));
    QCOMPARE(stored.message, QStringLiteral("Project json persisted successfully."));
    // Looks on disk as well: a name cut short or wrongly decoded would leave a file under another
    // name.
    QVERIFY(QFile::exists(path));

    const Message loaded = m_local->getProjectAsJSON(QJsonObject{{"name", path}});
    QVERIFY2(loaded.status, qPrintable(loaded.message));
    QCOMPARE(loaded.code, 200);
    // Compares the parsed objects, so key order and white space play no part.
    QCOMPARE(loaded.data.value("project_json").toObject(), m_document);
}

void TestProjectTransfer::localRefusals()
{
    QVERIFY(m_local);
    const Message unopenable = m_local->getProjectAsJSON(
        QJsonObject{{"name", m_dir.filePath("no such folder/x.tpj")}});
    // The service reports this failure in the body with HTTP 200, so a caller has to look at
    // status and not only at code.
    QCOMPARE(unopenable.code, 200);
    QCOMPARE(unopenable.status, false);
    QCOMPARE(unopenable.message, QStringLiteral("Unable to open database"));

    // The name is left out on purpose; the region alone does not tell where to store the project.
    const Message unnamed = m_local->uploadProjectAsJSON(QJsonObject{{"region", "eu"}}, m_document);
    QCOMPARE(unnamed.message, QStringLiteral("Missing name of new project."));
    // A plain string in place of the project object is refused by its form.
    const Message unfit
        = m_local->uploadProjectAsJSON(QJsonObject{{"name", m_dir.filePath("unfit.tpj")}},
                                       QJsonValue("not a project"));
    QCOMPARE(unfit.status, false);
    QCOMPARE(unfit.message, QStringLiteral("Format of project_json does not fit."));
}

// Talks to the service directly, without DataHelper, to show that the HTTP route answers 401
// without the per-launch token.
void TestProjectTransfer::localServiceWantsItsToken()
{
    QVERIFY(m_local);
    const QString url = m_local->connection()->serviceUrl();
    QVERIFY(url.startsWith("ws://127.0.0.1:"));
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl("http" + url.mid(2) + "/v1/projects/json?name="
                                 + QUrl::toPercentEncoding(m_dir.filePath("source.tpj"))));
    // The first pass sends no Authorization header, the second a bearer token that is not the
    // service's own.
    for (const QByteArray &authorization : {QByteArray(), QByteArray("Bearer CLOUD-TOKEN")}) {
        if (!authorization.isEmpty())
            request.setRawHeader("Authorization", authorization);
        QScopedPointer<QNetworkReply> reply(manager.get(request));
        const Message refused = Message::waitForReply(*reply, API::HTTPDeadline);
        QCOMPARE(refused.code, 401);
        QCOMPARE(refused.status, false);
    }
    // The last use of the shared local connection; the tests after this one work in cloud mode.
    m_local->closeConnection();
}

// The ticket is granted but the connect still returns false. What counts is that the connection
// stays remote, since the transfers then go to the cloud routes. A QVERIFY failing in here returns
// only from this helper, not from the test that called it.
void TestProjectTransfer::enterCloudMode(DataHelper &data)
{
    m_standIn->script("GET", "/v1/tessaro/ticket",
                      StandInAnswer::json(200, R"({"status":true,"ticket":"T1"})"));
    m_cloud->serveRegion();
    data.connection()->setTokens("A1", "R1");
    QVERIFY(!data.connectToServer(true));
    QVERIFY(data.connection()->isRemote());
    // Forgets the requests of the sign-in, so the tests can count their own from zero. They script
    // their answers after this call.
    m_standIn->reset();
}

// A 401 on the download must lead to one token refresh and one repeat. The same route is scripted
// twice and answers in that order, 401 first and 200 second.
void TestProjectTransfer::cloudDownloadAfterRefusedToken()
{
    DataHelper data;
    enterCloudMode(data);
    const QString route = "/projects/" + uuid + "/json";
    m_standIn->script("GET", route,
                      StandInAnswer::json(401, R"({"status":false,"message":"expired"})"));
    m_standIn->script(
        "GET", route,
        StandInAnswer::json(
            200,
            R"({"status":true,"message":"Project json generated successfully.","project_json":{"sources":[]}})"));
    m_standIn->script("POST", "/auth/refresh", CloudStandIn::refreshed("A2", "R2"));

    const Message message = data.getProjectAsJSON(
        QJsonObject{{"name", "Study"}, {"project_uuid", uuid}});
    QCOMPARE(message.code, 200);
    QVERIFY(message.status);
    QCOMPARE(message.data.value("project_json").toObject(),
             (QJsonObject{{"sources", QJsonArray()}}));
    const QList<StandInRequest> requests = m_standIn->requests();
    // Exactly three requests: the download with A1, the refresh, and the download again with A2.
    // The caller sees only the final 200.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(0).header("Authorization"), QByteArray("Bearer A1"));
    QCOMPARE(requests.at(1).path, QStringLiteral("/auth/refresh"));
    QCOMPARE(requests.at(2).header("Authorization"), QByteArray("Bearer A2"));
    QCOMPARE(requests.at(2).header("Content-Type"), QByteArray("application/json"));

    // A uuid that is not canonical sends nothing.
    m_standIn->reset();
    // The uuid becomes part of the path, so "../x" would lead to another route; it is refused with
    // -1 before a request is made.
    QCOMPARE(data.getProjectAsJSON(QJsonObject{{"project_uuid", "../x"}}).code, -1);
    QCOMPARE(m_standIn->requestCount(), 0);
}

// Checks the exact body of an upload: which fields of the project info go along and how the JSON
// is written.
void TestProjectTransfer::cloudUploadBody()
{
    DataHelper data;
    enterCloudMode(data);
    m_standIn->script(
        "POST", "/projects/json",
        StandInAnswer::json(200,
                            R"({"status":true,"message":"Project json persisted successfully."})"));
    const QJsonObject document{{"sources", QJsonArray{QJsonObject{{"id", 1}}}}};
    // The info already holds a project_json of its own, to show that the document argument takes
    // its place.
    const Message message = data.uploadProjectAsJSON(QJsonObject{{"name", "Study"},
                                                                 {"project_uuid", uuid},
                                                                 {"region", "eu"},
                                                                 {"project_json", "replaced"}},
                                                     document);
    QVERIFY(message.status);
    QCOMPARE(m_standIn->requestCount(), 1);
    const StandInRequest request = m_standIn->requests().first();
    // project_uuid is missing here because the upload leaves it out; name and region stay.
    const QJsonObject expected{{"name", "Study"}, {"region", "eu"}, {"project_json", document}};
    QCOMPARE(QJsonDocument::fromJson(request.body).object(), expected);
    // The parsed comparison above ignores layout; this one also fixes the bytes to Qt's indented
    // form.
    QCOMPARE(request.body, QJsonDocument(expected).toJson(QJsonDocument::Indented));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer A1"));
    QCOMPARE(request.header("User-Agent"), API::userAgent.toUtf8());
}

TESSARO_TEST_GUILESS_MAIN(TestProjectTransfer)
#include "tst_projecttransfer.moc"
