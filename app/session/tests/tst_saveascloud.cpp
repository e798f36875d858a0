// Save as in the cloud and the cloud's filtered copies: the session signed in to the real
// cloud-mode service, the project manager played by the HTTPS stand-in. The stand-in copies
// nothing: where it accepts a copy, the test has made the copy in the cloud-mode service itself.

#include "api.h"
#include "cloudstandin.h"
#include "connection.h"
#include "datahelper.h"
#include "project.h"
#include "projectkey.h"
#include "simplecrypt.h"
#include "testcertificates.h"
#include "testprogram.h"
#include "tpjfile.h"

#include "support/cloudsetup.h"
#include "support/privilegeendpoint.h"
#include "support/serviceprocess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

// The service is started with this value as its token_private_key and signedAccessToken signs with
// it. Both ends must take it from here, or the token made in initTestCase would not match the
// service.
const std::string tokenKey = "save-as-cloud-test-key-0123456789";
const QString password = QStringLiteral("cloud pw");

QJsonObject projectInfo(const QString &name, const QString &uuid)
{
    return QJsonObject{{"name", name}, {"project_uuid", uuid}, {"region", "eu"}};
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and these depend on it. The first
// needs a session with no project, refusedCopy opens the original, acceptedCopyOpens moves the
// session to the copy, and cloudExports works on that copy. A slot that is moved or run alone can
// fail at its isOpened check.
class TestSaveAsCloud : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void saveAsRemoteWithoutProject();
    void refusedCopy();
    void acceptedCopyOpens();
    void cloudExports();

private:
    // Requests to the project manager's save-as route so far.
    int saveAsRequests() const;

    // Members are destroyed in reverse order, so the service object goes before the privilege
    // endpoint whose URL it was given and before the directory it works in. Keep the directory
    // declared first.
    std::unique_ptr<tessaro::testing::TemporaryDirectory> m_serviceDir;
    std::unique_ptr<tessaro::testing::PrivilegeEndpoint> m_privileges;
    std::unique_ptr<tessaro::testing::ServiceProcess> m_service;
    std::unique_ptr<CloudStandIn> m_cloud;
    // The user that the access token is signed for; rights at the privilege endpoint are set for
    // the same id.
    std::string m_user;
    // Uuid of the first project. It also names the file in the service's directory, as uuid plus
    // ".tpj".
    QString m_original;
};

int TestSaveAsCloud::saveAsRequests() const
{
    int count = 0;
    for (const StandInRequest &request : m_cloud->server().requests())
        count += request.path == QLatin1String("/projects/saveas");
    return count;
}

void TestSaveAsCloud::initTestCase()
{
    using namespace tessaro::testing;
    m_cloud = std::make_unique<CloudStandIn>();
    QVERIFY2(m_cloud->error().isEmpty(), qPrintable(m_cloud->error()));
    m_serviceDir = std::make_unique<TemporaryDirectory>();
    m_privileges = std::make_unique<PrivilegeEndpoint>();
    const unsigned short port = freeTcpPort();
    // The privilege endpoint has to exist by now, because its URL template is part of the
    // service's settings.
    m_service = startCloudService(*m_serviceDir, port,
                                  {{"token_private_key", tokenKey},
                                   {"project_privilege_endpoint", m_privileges->urlTemplate()}});
    // The certificate comes from the service's own directory, so this follows startCloudService.
    // It precedes connectToServer, which has to accept that certificate.
    QVERIFY(TestCertificates::trustFile(QString::fromStdString(m_serviceDir->file("cert.pem"))));

    // The project manager is the stand-in; the region's project service is the real one.
    m_user = randomUuid();
    const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
    API::instance()->setCurrentRegion(QStringLiteral("eu"));
    API::instance()->setRegionalServiceMap(QJsonObject{{"euv2", host}});
    TPJFile *session = TPJFile::instance();
    session->init();
    // The tokens must be in place before connectToServer(true), which signs the session in with
    // them.
    session->dataHelper().connection()->setTokens(QString::fromStdString(
                                                      signedAccessToken(m_user, tokenKey)),
                                                  QStringLiteral("R1"));
    QVERIFY(session->dataHelper().connectToServer(true));

    m_original = QString::fromStdString(randomUuid());
    // Rights belong to a pair of user and project, so this one covers the original alone;
    // acceptedCopyOpens has to set another for the copy.
    m_privileges->setRight(m_user, m_original.toStdString(), "owner");
}

void TestSaveAsCloud::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void TestSaveAsCloud::saveAsRemoteWithoutProject()
{
    // The refusal comes from the session itself: the count of 0 below shows that the manager was
    // not asked.
    QCOMPARE(TPJFile::instance()->saveAsRemote(QStringLiteral("Copy")),
             (QVariantList{false, QStringLiteral("Original file is not open.")}));
    QCOMPARE(saveAsRequests(), 0);
}

void TestSaveAsCloud::refusedCopy()
{
    TPJFile *session = TPJFile::instance();
    // The uuid is fresh and nothing was stored under it before, so this open has to bring the
    // project into being under the password. acceptedCopyOpens later copies the resulting file.
    QVERIFY2(session->openProject(projectInfo("Study", m_original), true, password, false, true),
             qPrintable(session->getLastOpenError()));
    // The refusal arrives with HTTP status 200, so the session has to judge by "status" in the
    // body. The manager's message comes back unchanged as the second element of the result.
    m_cloud->server().script(
        "POST", "/projects/saveas",
        StandInAnswer::json(200, R"({"status":false,"message":"A project of that name exists."})"));
    QCOMPARE(session->saveAsRemote(QStringLiteral("Study")),
             (QVariantList{false, QStringLiteral("A project of that name exists.")}));
    QCOMPARE(saveAsRequests(), 1);
    // A refused copy must leave the original open and current, and the next test builds on that.
    QVERIFY(session->isOpened());
    QCOMPARE(session->currentProject().value("project_uuid").toString(), m_original);
}

// The manager names a copy that the service holds: the session opens it under the same password.
void TestSaveAsCloud::acceptedCopyOpens()
{
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->isOpened());
    // Saved before the file is copied, so that finding it after the switch proves that the copy's
    // content was opened. The number 7 is read back as the text "7".
    QVERIFY(session->savePreference(QStringLiteral("Copied.Along"), 7));
    const QString copy = QString::fromStdString(tessaro::testing::randomUuid());
    // QFile::copy returns false instead of overwriting an existing file; the fresh uuid keeps the
    // target name free.
    QVERIFY(
        QFile::copy(QString::fromStdString(m_serviceDir->file(m_original.toStdString() + ".tpj")),
                    QString::fromStdString(m_serviceDir->file(copy.toStdString() + ".tpj"))));
    // Needed before saveAsRemote, since the session opens the copy within that call and the
    // original's right does not extend to it.
    m_privileges->setRight(m_user, copy.toStdString(), "owner");
    // Drops the requests recorded so far. Without this, requests().first() below could be one from
    // an earlier test.
    m_cloud->server().reset();
    m_cloud->server().script("POST", "/projects/saveas",
                             StandInAnswer::json(200, json({{"status", true},
                                                            {"project",
                                                             projectInfo("Study copy", copy)}})));

    QCOMPARE(session->saveAsRemote(QStringLiteral("Study copy")), (QVariantList{true, QString()}));
    const QJsonObject sent
        = QJsonDocument::fromJson(m_cloud->server().requests().first().body).object();
    // The whole object is compared, so an extra field in the request fails the test as surely as a
    // missing one.
    QCOMPARE(sent, (QJsonObject{{"name", "Study copy"}, {"orig_project_uuid", m_original}}));
    QVERIFY(session->isOpened());
    QCOMPARE(session->currentProject().value("project_uuid").toString(), copy);
    // saveAsRemote was given no password, so the session must have carried over the one that
    // opened the original.
    QCOMPARE(session->passwordHash(), ProjectKey::passwordHash(password));
    QCOMPARE(session->getPreference(QStringLiteral("Copied.Along"), QVariant()), QVariant("7"));
}

// The cloud copies: the document comes from the manager and goes back to it as a new project.
void TestSaveAsCloud::cloudExports()
{
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->isOpened());
    // This is the copy that acceptedCopyOpens left open. The scripted GET route must carry its
    // uuid to match the session's request.
    const QString uuid = session->currentProject().value("project_uuid").toString();
    // One source, one answer and one motif give the document content on both sides of the split:
    // the motif belongs to the structure export, the source and its answer to the sources export.
    Project stored(false);
    stored.sourceList.append(Source(1, QStringLiteral("Interview"), QString(), "ann", QDateTime()));
    stored.answerList.append(QuestionAnswer(1, 1, 1, "ann", QStringLiteral("said"), QDateTime()));
    stored.motifList.append(Motif(1, -1, QColor("#112233"), QStringLiteral("Trust"), QString(),
                                  QDateTime(), "ann", 1, 2));
    // Has to come before convertToJson, so that the manager's document already holds the answer
    // enciphered under the project's password.
    stored.setPassword(password);
    HttpsStandIn &manager = m_cloud->server();
    manager.reset();
    // Each route is scripted once although two exports follow; the scripted answer has to serve
    // both.
    manager.script("GET", "/projects/" + uuid + "/json",
                   StandInAnswer::json(200, json({{"status", true},
                                                  {"project_json", stored.convertToJson()}})));
    manager.script("POST", "/projects/json",
                   StandInAnswer::json(200, R"({"status":true,"message":"stored"})"));

    QCOMPARE(session->exportTPJStructure(QStringLiteral("Structure")),
             (QVariantList{true, QString()}));
    QCOMPARE(session->exportTPJSources(QStringLiteral("Sources")), (QVariantList{true, QString()}));
    QList<QJsonObject> bodies;
    for (const StandInRequest &request : manager.requests()) {
        // The recorded list also holds the GET requests for the document. With those left out,
        // bodies follows the order of the calls: index 0 is the structure, index 1 the sources.
        if (request.method == "POST")
            bodies.append(QJsonDocument::fromJson(request.body).object());
    }
    QCOMPARE(bodies.size(), 2);
    // Both exports keep the preferences and the metadata keys and values. Groups and motifs appear
    // here alone; sources, questions and answers appear in the other list alone.
    const QStringList structureTables{"groups",
                                      "group_motifs",
                                      "motifs",
                                      "preferences",
                                      "source_metadata_keys",
                                      "source_metadata_values"};
    const QStringList sourceTables{"preferences",
                                   "question_answers",
                                   "questions",
                                   "source_metadata_keys",
                                   "source_metadata_values",
                                   "source_metadatas",
                                   "sources"};
    QCOMPARE(bodies[0].value("name").toString(), QStringLiteral("Structure"));
    // The manager gets a name but no uuid, so the body does not point back at the project it was
    // made from.
    QVERIFY(!bodies[0].contains("project_uuid"));
    QStringList keys = bodies[0].value("project_json").toObject().keys();
    keys.sort();
    // Sorting is needed because '_' comes before 's' in code order: "group_motifs" precedes
    // "groups", unlike in the list above. sourceTables is already written in that order and is
    // compared as it stands.
    QStringList expected = structureTables;
    expected.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(bodies[1].value("name").toString(), QStringLiteral("Sources"));
    keys = bodies[1].value("project_json").toObject().keys();
    keys.sort();
    QCOMPARE(keys, sourceTables);
    // The sources copy keeps the password: its answer travels enciphered under the same key.
    const QJsonObject sources = bodies[1].value("project_json").toObject();
    const QString cipherText = sources["question_answers"][0]["answer"].toString();
    QVERIFY(!cipherText.contains(QLatin1String("said")));
    // The key is rebuilt from the password alone, independently of the session. The angle brackets
    // in ">said<" belong to the markup that the answer entity puts around its text.
    SimpleCrypt cipher(ProjectKey::cipherKey(ProjectKey::passwordHash(password)));
    QVERIFY(cipher.decryptToString(cipherText).contains(QLatin1String(">said<")));
    QVERIFY(session->isOpened());
    QCOMPARE(session->currentProject().value("project_uuid").toString(), uuid);
}

TESSARO_TEST_GUILESS_MAIN(TestSaveAsCloud)
#include "tst_saveascloud.moc"
