#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUrl>

// The addresses of the cloud and the values that the client's HTTP and WebSocket code share:
// the base address of each outside cloud service per deployment, the region of the signed-in
// user with the map of regional project services, the user agent, the time limits and the
// access-level names. It sends nothing itself.
//
// Every address operation checks what goes into the address: a project UUID must be canonical
// (8-4-4-4-12 hexadecimal digits), a ticket letters and digits, the regional host a host name or
// address with an optional port and nothing else. When a check fails the operation gives an
// empty address, and the caller sends nothing.
class API
{
public:
    // The process-wide instance, created on the first call.
    static API *instance();

    // The deployment in force: 0 development, 1 test, 2 production. Every address operation
    // takes its base from the tables at this index.
    static const int _mode;
    // Base addresses per deployment of the account service, the project manager and the
    // version endpoint (the version endpoint is requested unchanged, with its trailing "/").
    static const QString _auth[3];
    static const QString _projectManager[3];
    static const QString _version[3];

    static const QString _os;
    // Every HTTP request of the application carries this as its User-Agent header.
    static const QString userAgent;

    // Access names and their levels; a name that the table lacks has level 0.
    static const QMap<QString, int> accessRight;
    // The level of an access name; 0 for a name that the table lacks.
    static int accessLevel(const QString &accessName);
    // The name whose level is 0 ("revoked").
    static QString revokedAccessName();

    // Age in seconds of the access token after which it is refreshed before a request.
    static constexpr int tokenRefreshRate = 1500;
    // The connection's wait for its own HTTP requests, in milliseconds.
    static constexpr int HTTPDeadline = 15000;
    // The wait for the reply to a blocking WebSocket request, in milliseconds.
    static constexpr int WSDeadline = 50000;
    // How long a lost WebSocket connection is waited for before it is given up, in milliseconds.
    static constexpr int WSTimeout = 60000;

    void setCurrentRegion(QString region);
    QString getCurrentRegion() const;
    void setRegionalServiceMap(QJsonObject map);

    QUrl versionEndpoint() const;
    QUrl login() const;
    QUrl refresh() const;
    QUrl logout() const;
    QUrl projectGetList() const;
    QUrl projectCreate() const;
    QUrl projectShare() const;
    QUrl projectByName(QString name) const;
    QUrl projectAsJSON(QString uuid) const;
    QUrl projectAsFile(QString uuid) const;
    QUrl projectUploadJSON() const;
    QUrl projectUploadFile() const;
    QUrl projectSaveAs() const;
    QUrl projectRemove(QString uuid) const;
    // "https://<regional host>/v1/tessaro/ticket"; empty when the host is refused.
    QUrl tessaroTicket() const;
    // "wss://<regional host>/v1/tessaro?ticket=<ticket>"; empty when host or ticket is refused.
    QString tessaroEndpoint(QString ticket) const;

    // The host of the current region's project service: the map's value under the current
    // region in lower case followed by "v2"; empty when absent or not a text.
    QString regionalHost() const;

    static bool isCanonicalUuid(const QString &uuid);
    static bool isValidTicket(const QString &ticket);
    static bool isValidHost(const QString &host);

    // For tests: replaces the three bases of the deployment in force (account service, project
    // manager, version endpoint). The shipped application never calls it.
    static void setBasesForTesting(const QString &auth, const QString &projectManager,
                                   const QString &version);

private:
    API() = default;

    static QString authBase();
    static QString projectManagerBase();
    static QString versionBase();

    QString m_currentRegion;
    QJsonObject m_regionalServiceMap;
};
