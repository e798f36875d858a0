/*
 * Brings up one local HTTPS server and points the API's addresses at it, so that client code under
 * test talks to scripted answers. The constructor does the certificates, then the server, then the
 * addresses, which need its port.
 */
#include "cloudstandin.h"

#include "api.h"

#include <QJsonDocument>
#include <QJsonObject>

CloudStandIn::CloudStandIn()
{
    // On an error the constructor stops here with m_server null, so error() has to be checked
    // before server() or serveRegion() is used.
    m_error = m_certificates.error();
    if (!m_error.isEmpty())
        return;
    m_certificates.trust();
    m_server = std::make_unique<HttpsStandIn>(m_certificates);
    const QString origin = m_server->origin();
    API::setBasesForTesting(origin + QStringLiteral("/auth"), origin + QStringLiteral("/projects"),
                            origin + QStringLiteral("/version/"));
}

void CloudStandIn::serveRegion() const
{
    API::instance()->setCurrentRegion(QStringLiteral("eu"));
    // The entry is a host and port without a scheme, unlike the bases set in the constructor.
    API::instance()->setRegionalServiceMap(QJsonObject{
        {QStringLiteral("euv2"), QStringLiteral("127.0.0.1:%1").arg(m_server->port())}});
}

StandInAnswer CloudStandIn::refreshed(const QString &accessToken, const QString &refreshToken)
{
    const QJsonObject account{{QStringLiteral("access_token"), accessToken},
                              {QStringLiteral("refresh_token"), refreshToken}};
    const QJsonObject answer{{QStringLiteral("status"), true}, {QStringLiteral("account"), account}};
    return StandInAnswer::json(200, QJsonDocument(answer).toJson(QJsonDocument::Compact));
}
