#pragma once

#include "httpsstandin.h"
#include "testcertificates.h"

#include <QString>

#include <memory>

// The cloud services outside this system for a test: one HTTPS stand-in whose authority this
// process trusts, with API's three bases pointing at it: the account service at "/auth", the
// project manager at "/projects" and the version endpoint at "/version/".
class CloudStandIn
{
public:
    CloudStandIn();

    // Empty when the stand-in is up.
    QString error() const { return m_error; }
    HttpsStandIn &server() { return *m_server; }

    // Makes the stand-in the project service of the current region "eu" as well: its ticket
    // route is then "/v1/tessaro/ticket".
    void serveRegion() const;

    // The account service's answer to a token refresh that hands out these tokens.
    static StandInAnswer refreshed(const QString &accessToken, const QString &refreshToken);

private:
    TestCertificates m_certificates;
    std::unique_ptr<HttpsStandIn> m_server;
    QString m_error;
};
