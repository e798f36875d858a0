#pragma once

#include "cloudstandin.h"

#include "support/privilegeendpoint.h"
#include "support/serviceprocess.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

class AppHarness;

// The cloud as a whole-application test meets it: the real cloud-mode service in a folder of its
// own, which asks the privilege endpoint's stand-in, where the test's user owns one project; and
// the HTTPS stand-in of the account service and the project manager, made once the application
// object exists.
class CloudRun
{
public:
    // Starts the service, whose tokens are signed with the key.
    explicit CloudRun(const std::string &tokenKey);
    ~CloudRun();

    // Makes the HTTPS stand-in and trusts the service's certificate; for the start-up's
    // afterApplicationCreated.
    void prepare();
    // Signs the test's user in on the session, with the service as the project service of the
    // current region "eu", and connects; false when the connect fails.
    bool connect();
    // Connects, switches the main window to the cloud and opens the user's project "Study" with
    // one source, "Interview", which it shows. The manager's stand-in then serves the project's
    // document, free-flow or with structured questions.
    void openStudy(AppHarness &app, bool freeFlow);
    // The manager's answer with an empty project's document, free-flow or structured.
    static QByteArray projectDocument(bool freeFlow);

    // The project manager's stand-in, once prepared.
    HttpsStandIn &manager() { return m_cloud->server(); }
    // The project that the user owns.
    QString projectUuid() const { return m_projectUuid; }

private:
    std::unique_ptr<CloudStandIn> m_cloud;
    std::string m_tokenKey;
    tessaro::testing::TemporaryDirectory m_serviceDir;
    tessaro::testing::PrivilegeEndpoint m_privileges;
    unsigned short m_port = 0;
    std::unique_ptr<tessaro::testing::ServiceProcess> m_service;
    std::string m_user;
    QString m_projectUuid;
};
