/*
 * Builds the addresses of the cloud services and checks the values that go into them. Fixed
 * services take their base from a per-deployment table, or from the test bases when one is set,
 * and append a path. Regional services take their host from the stored map, looked up by the
 * current region. Until a map with an entry for that region is set, the host is empty, fails its
 * check, and the ticket and WebSocket addresses come out empty. The UUID, ticket and host checks
 * at the end run before such a value is joined to an address.
 */
#include "api.h"

#include <QDebug>
#include <QJsonDocument>
#include <QRegularExpression>

#ifndef TESSARO_CLOUD_TEST_HOST
#define TESSARO_CLOUD_TEST_HOST "test.tessaro.example"
#endif
#ifndef TESSARO_CLOUD_PRODUCTION_HOST
#define TESSARO_CLOUD_PRODUCTION_HOST "cloud.tessaro.example"
#endif

namespace {

// Both hosts must stay above the tables that use them: namespace-scope objects in one source file
// are initialised in order of definition, so a table placed earlier would read a string not yet
// built.
const QString testHost = QStringLiteral(TESSARO_CLOUD_TEST_HOST);
const QString productionHost = QStringLiteral(TESSARO_CLOUD_PRODUCTION_HOST);

// The bases that tests put in place of the deployment's own; empty when not overridden.
struct TestBases
{
    QString auth;
    QString projectManager;
    QString version;
};

TestBases &testBases()
{
    // Built on first use and returned by reference, so the setter and the three base functions
    // work on the same object.
    static TestBases bases;
    return bases;
}

QUrl tolerantUrl(const QString &text)
{
    return QUrl(text, QUrl::TolerantMode);
}

} // namespace

// Used as an index without a range check, so it must stay within 0 to 2. Changing it moves all
// three services together.
const int API::_mode = 2;

const QString API::_auth[3] = {
    QStringLiteral("https://127.0.0.1:8000/v1"),
    QStringLiteral("https://") + testHost + QStringLiteral("/auth"),
    QStringLiteral("https://") + productionHost + QStringLiteral("/cloud/auth/v1"),
};

const QString API::_projectManager[3] = {
    QStringLiteral("https://127.0.0.1:8003/v1/projects"),
    QStringLiteral("https://") + testHost + QStringLiteral("/projects"),
    QStringLiteral("https://") + productionHost + QStringLiteral("/cloud/project/v1/projects"),
};

const QString API::_version[3] = {
    QStringLiteral("https://127.0.0.1:8004/version"),
    QStringLiteral("https://") + productionHost + QStringLiteral("/cloud/version/"),
    QStringLiteral("https://") + productionHost + QStringLiteral("/cloud/version/"),
};

const QString API::_os = QStringLiteral(" MacOS");
// Gives "TessaroClient/2.5.3 MacOS"; the blank between the parts is the first character of _os,
// which must be defined before this line.
const QString API::userAgent = QStringLiteral("TessaroClient/2.5.3") + API::_os;

const QMap<QString, int> API::accessRight = {
    {QStringLiteral("revoked"), 0},
    {QStringLiteral("read"), 1},
    {QStringLiteral("write"), 2},
    {QStringLiteral("owner"), 3},
};

int API::accessLevel(const QString &accessName)
{
    // An unknown name gets the same level as "revoked", so a comparison of levels gives it no
    // rights.
    return accessRight.value(accessName, 0);
}

QString API::revokedAccessName()
{
    // A search by value: QMap returns the first key, in key order, that has level 0. A second name
    // with level 0 could change the result.
    return accessRight.key(0);
}

API *API::instance()
{
    // Never deleted, so the object stays usable while other static objects are destroyed at exit.
    static API *api = new API;
    return api;
}

void API::setCurrentRegion(QString region)
{
    m_currentRegion = std::move(region);
}

QString API::getCurrentRegion() const
{
    return m_currentRegion;
}

void API::setRegionalServiceMap(QJsonObject map)
{
    qDebug() << "regional service map" << QJsonDocument(map).toJson(QJsonDocument::Compact);
    m_regionalServiceMap = std::move(map);
}

QString API::authBase()
{
    return testBases().auth.isEmpty() ? _auth[_mode] : testBases().auth;
}

QString API::projectManagerBase()
{
    return testBases().projectManager.isEmpty() ? _projectManager[_mode]
                                                : testBases().projectManager;
}

QString API::versionBase()
{
    return testBases().version.isEmpty() ? _version[_mode] : testBases().version;
}

void API::setBasesForTesting(const QString &auth, const QString &projectManager,
                             const QString &version)
{
    // Replaces all three at once. An empty text puts the deployment's own base back for that
    // service, so three empty texts undo an earlier call.
    testBases() = {auth, projectManager, version};
}

QUrl API::versionEndpoint() const
{
    return tolerantUrl(versionBase());
}

QUrl API::login() const
{
    return tolerantUrl(authBase() + QStringLiteral("/login"));
}

QUrl API::refresh() const
{
    return tolerantUrl(authBase() + QStringLiteral("/refresh"));
}

QUrl API::logout() const
{
    return tolerantUrl(authBase() + QStringLiteral("/logout"));
}

QUrl API::projectGetList() const
{
    return tolerantUrl(projectManagerBase());
}

QUrl API::projectCreate() const
{
    return tolerantUrl(projectManagerBase());
}

QUrl API::projectShare() const
{
    return tolerantUrl(projectManagerBase() + QStringLiteral("/share"));
}

QUrl API::projectByName(QString name) const
{
    // Everything but the unreserved characters is percent-encoded, so "&", "#", "?", "%", "+"
    // and blanks reach the project manager as part of the value.
    const QString value = QString::fromLatin1(QUrl::toPercentEncoding(name));
    // The name "a&b" becomes "?name=a%26b". Encoding comes before parsing, since the parser would
    // otherwise take "#" as the start of a fragment.
    return tolerantUrl(projectManagerBase() + QStringLiteral("?name=") + value);
}

QUrl API::projectAsJSON(QString uuid) const
{
    if (!isCanonicalUuid(uuid))
        return {};
    return tolerantUrl(projectManagerBase() + QLatin1Char('/') + uuid + QStringLiteral("/json"));
}

QUrl API::projectAsFile(QString uuid) const
{
    if (!isCanonicalUuid(uuid))
        return {};
    return tolerantUrl(projectManagerBase() + QLatin1Char('/') + uuid + QStringLiteral("/file"));
}

QUrl API::projectUploadJSON() const
{
    return tolerantUrl(projectManagerBase() + QStringLiteral("/json"));
}

QUrl API::projectUploadFile() const
{
    return tolerantUrl(projectManagerBase() + QStringLiteral("/file"));
}

QUrl API::projectSaveAs() const
{
    return tolerantUrl(projectManagerBase() + QStringLiteral("/saveas"));
}

QUrl API::projectRemove(QString uuid) const
{
    // Without this check an empty UUID would leave only the collection's address and a "/" as the
    // target of a removal.
    if (!isCanonicalUuid(uuid))
        return {};
    return tolerantUrl(projectManagerBase() + QLatin1Char('/') + uuid);
}

QString API::regionalHost() const
{
    // For the region "EU" the key is "euv2". A missing key gives an undefined JSON value, whose
    // text is empty.
    const QString key = m_currentRegion.toLower() + QStringLiteral("v2");
    return m_regionalServiceMap.value(key).toString();
}

QUrl API::tessaroTicket() const
{
    const QString host = regionalHost();
    if (!isValidHost(host))
        return {};
    return tolerantUrl(QStringLiteral("https://") + host + QStringLiteral("/v1/tessaro/ticket"));
}

QString API::tessaroEndpoint(QString ticket) const
{
    const QString host = regionalHost();
    // The ticket is joined without percent-encoding, which works because the check admits letters
    // and digits only.
    if (!isValidHost(host) || !isValidTicket(ticket))
        return {};
    return QStringLiteral("wss://") + host + QStringLiteral("/v1/tessaro?ticket=") + ticket;
}

bool API::isCanonicalUuid(const QString &uuid)
{
    // "\A" and "\z" bind the pattern to the whole text. "$" would also match before a final line
    // break and let it into the address.
    static const QRegularExpression pattern(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    return pattern.match(uuid).hasMatch();
}

bool API::isValidTicket(const QString &ticket)
{
    // At least one character is needed, so an empty ticket is refused.
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9]+\\z"));
    return pattern.match(ticket).hasMatch();
}

bool API::isValidHost(const QString &host)
{
    // A DNS name (labels of letters, digits and inner hyphens), an IPv4 address, or an IPv6
    // address in brackets; then optionally a colon and a port from 1 to 65535.
    static const QRegularExpression pattern(
        QStringLiteral("\\A(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*"
                       "|\\[[0-9A-Fa-f:.]+\\])(?::([0-9]{1,5}))?\\z"));
    const QRegularExpressionMatch match = pattern.match(host);
    if (!match.hasMatch() || host.size() > 261)
        return false;
    const QString port = match.captured(1);
    if (port.isEmpty())
        return true;
    // The pattern admits up to five digits, so "0" and "99999" get this far and are refused by the
    // range. Five digits always fit an int.
    const int number = port.toInt();
    return number >= 1 && number <= 65535;
}
