/*
 * Sets up a cloud session for a whole-application test. Construction starts the service on a free
 * local port and makes the test's user the owner of one project. prepare() must run before
 * openStudy(), which connects, opens that project, adds a source and scripts the manager's answer.
 * The privilege grant, the tokens and the manager's path share the same user and project ids.
 */
#include "cloudrun.h"

#include "api.h"
#include "appharness.h"
#include "connection.h"
#include "project.h"
#include "testcertificates.h"
#include "tpjfile.h"

#include "support/cloudsetup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Members are initialized in declaration order, so the folder, the privilege endpoint and the port
// are ready when the service starts with them. Destruction runs in reverse: the service goes
// before its endpoint and folder.
CloudRun::CloudRun(const std::string &tokenKey)
    : m_tokenKey(tokenKey)
    , m_port(tessaro::testing::freeTcpPort())
    , m_service(tessaro::testing::startCloudService(m_serviceDir, m_port,
                                                    {{"token_private_key", tokenKey},
                                                     {"project_privilege_endpoint",
                                                      m_privileges.urlTemplate()}}))
    , m_user(tessaro::testing::randomUuid())
    , m_projectUuid(QString::fromStdString(tessaro::testing::randomUuid()))
{
    m_privileges.setRight(m_user, m_projectUuid.toStdString(), "owner");
}

CloudRun::~CloudRun() = default;

void CloudRun::prepare()
{
    m_cloud = std::make_unique<CloudStandIn>();
    QVERIFY2(m_cloud->error().isEmpty(), qPrintable(m_cloud->error()));
    QVERIFY(TestCertificates::trustFile(QString::fromStdString(m_serviceDir.file("cert.pem"))));
}

bool CloudRun::connect()
{
    TPJFile *file = TPJFile::instance();
    file->dataHelper().connection()->setTokens(QString::fromStdString(
                                                   tessaro::testing::signedAccessToken(m_user,
                                                                                       m_tokenKey)),
                                               QStringLiteral("R1"));
    API::instance()->setCurrentRegion(QStringLiteral("eu"));
    API::instance()->setRegionalServiceMap(
        QJsonObject{{"euv2", QStringLiteral("127.0.0.1:%1").arg(m_port)}});
    return file->dataHelper().connectToServer(true);
}

void CloudRun::openStudy(AppHarness &app, bool freeFlow)
{
    TPJFile *file = TPJFile::instance();
    // A failed QVERIFY leaves only this function; the caller runs on and has to check for the
    // failure itself.
    QVERIFY(connect());
    app.evaluate(QStringLiteral("CentralManager.cloud = true; CentralManager.showLogin = false"));
    const QJsonObject project{{"name", "Study"}, {"project_uuid", m_projectUuid}, {"region", "eu"}};
    QVERIFY2(file->openProject(project, true, QString(), freeFlow, true),
             qPrintable(file->getLastOpenError()));
    file->saveSource(Source(1, QStringLiteral("Interview"), QString(), "ann", QDateTime()));
    // showSource picks from the list, so the list must hold the source first; ten seconds without
    // exactly one row fails the test.
    QVERIFY(waitFor([&] { return file->getSourceModel()->rowCount() == 1; }, 10000));
    app.showSource(1);
    manager().script("GET", "/projects/" + m_projectUuid + "/json",
                     StandInAnswer::json(200, projectDocument(freeFlow)));
}

QByteArray CloudRun::projectDocument(bool freeFlow)
{
    return QJsonDocument(
               QJsonObject{{"status", true}, {"project_json", Project(freeFlow).convertToJson()}})
        .toJson(QJsonDocument::Compact);
}
