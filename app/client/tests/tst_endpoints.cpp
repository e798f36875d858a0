// The cloud addresses: the deployment tables, the address operations, the regional host and
// the checks that keep outside text from changing an address.
#include "api.h"
#include "testprogram.h"

#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

// Tests the shared API object. Qt Test runs each function once per row of the `_data` function
// with its name, or once if there is none, and calls init() before each run. The bases, the region
// and the service map live in that one object, so what one test sets stays until init() resets it.
// Addresses are compared as text, and a refused input must show as an empty address.
class TestEndpoints : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void productionAddresses_data();
    void productionAddresses();
    void developmentAndTestEntries();
    void userAgentAndTables();

    void projectByNameKeepsTheName_data();
    void projectByNameKeepsTheName();

    void regionalHost_data();
    void regionalHost();

    void refusedInput_data();
    void refusedInput();
};

namespace {

// Canonical form: lower-case hex digits in groups of 8-4-4-4-12. Several refused rows are made by
// altering this value.
const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
// This base and the next have no slash at the end, so the rows add "/" themselves.
const QString pm = QStringLiteral("https://cloud.tessaro.example/cloud/project/v1/projects");
const QString auth = QStringLiteral("https://cloud.tessaro.example/cloud/auth/v1");

// Sets region and map together, because the regional host is found by looking up the region in the
// map. Both outlive the calling test.
void signInTo(const QString &region, const QJsonObject &map)
{
    API::instance()->setCurrentRegion(region);
    API::instance()->setRegionalServiceMap(map);
}

} // namespace

void TestEndpoints::init()
{
    // Empty arguments bring back the deployment's own bases. Without this the bases set in
    // developmentAndTestEntries() would still hold in projectByNameKeepsTheName(), which expects
    // the production address.
    API::setBasesForTesting({}, {}, {});
    signInTo({}, {});
}

// The addresses are built here, not in the test. Qt Test calls a `_data` function before init()
// runs for its first row, so they depend on the bases set at that moment. As the first test in the
// class, it sees the deployment's own bases.
void TestEndpoints::productionAddresses_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("expected");

    API *api = API::instance();
    QTest::addRow("version keeps its slash")
        << api->versionEndpoint() << "https://cloud.tessaro.example/cloud/version/";
    // "+" binds tighter than "<<", so the joined text goes in as one column value.
    QTest::addRow("login") << api->login() << auth + "/login";
    QTest::addRow("refresh") << api->refresh() << auth + "/refresh";
    QTest::addRow("logout") << api->logout() << auth + "/logout";
    QTest::addRow("list is the bare base") << api->projectGetList() << pm;
    QTest::addRow("create is the bare base") << api->projectCreate() << pm;
    QTest::addRow("share") << api->projectShare() << pm + "/share";
    QTest::addRow("as json") << api->projectAsJSON(uuid) << pm + "/" + uuid + "/json";
    QTest::addRow("as file") << api->projectAsFile(uuid) << pm + "/" + uuid + "/file";
    QTest::addRow("upload json") << api->projectUploadJSON() << pm + "/json";
    QTest::addRow("upload file") << api->projectUploadFile() << pm + "/file";
    QTest::addRow("save as") << api->projectSaveAs() << pm + "/saveas";
    QTest::addRow("remove") << api->projectRemove(uuid) << pm + "/" + uuid;
    // "Study" needs no escaping, which makes this the plain case. Names with special characters
    // have their own test.
    QTest::addRow("by plain name") << api->projectByName("Study") << pm + "?name=Study";
}

void TestEndpoints::productionAddresses()
{
    QFETCH(QUrl, url);
    QFETCH(QString, expected);
    // The expected addresses hold for mode 2 only. A failed QCOMPARE leaves the function, so a
    // wrong mode is reported as such and not as a wrong address.
    QCOMPARE(API::_mode, 2);
    QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
}

// Reads entries 0 and 1 straight from the tables, since the address operations use the production
// entry while the mode is 2.
void TestEndpoints::developmentAndTestEntries()
{
    QCOMPARE(API::_auth[0], QStringLiteral("https://127.0.0.1:8000/v1"));
    QCOMPARE(API::_projectManager[0], QStringLiteral("https://127.0.0.1:8003/v1/projects"));
    QCOMPARE(API::_version[0], QStringLiteral("https://127.0.0.1:8004/version"));
    QCOMPARE(API::_auth[1], QStringLiteral("https://test.tessaro.example/auth"));
    QCOMPARE(API::_projectManager[1], QStringLiteral("https://test.tessaro.example/projects"));
    // The test deployment asks the production version endpoint.
    QCOMPARE(API::_version[1], QStringLiteral("https://cloud.tessaro.example/cloud/version/"));

    // Tests put their own bases in place of the deployment's.
    API::setBasesForTesting("https://127.0.0.1:9/a", "https://127.0.0.1:9/p",
                            "https://127.0.0.1:9/v/");
    // The operation's path is added to the replaced base just as to a real one: ".../a" gives
    // ".../a/login". The version address below is used as it stands, with nothing added.
    QCOMPARE(API::instance()->login().toString(), QStringLiteral("https://127.0.0.1:9/a/login"));
    QCOMPARE(API::instance()->projectShare().toString(),
             QStringLiteral("https://127.0.0.1:9/p/share"));
    QCOMPARE(API::instance()->versionEndpoint().toString(),
             QStringLiteral("https://127.0.0.1:9/v/"));
}

void TestEndpoints::userAgentAndTables()
{
    QCOMPARE(API::userAgent, QStringLiteral("TessaroClient/2.5.3 MacOS"));
    QCOMPARE(API::tokenRefreshRate, 1500);
    QCOMPARE(API::HTTPDeadline, 15000);
    QCOMPARE(API::WSDeadline, 50000);
    QCOMPARE(API::WSTimeout, 60000);
    // The default of -1 tells a stored 0 from a missing key, for which value() would otherwise
    // return 0 as well.
    QCOMPARE(API::accessRight.value("revoked", -1), 0);
    QCOMPARE(API::accessRight.value("read"), 1);
    QCOMPARE(API::accessRight.value("write"), 2);
    QCOMPARE(API::accessRight.value("owner"), 3);
    // Keys are case-sensitive. "Owner" is not in the table, so the default 0 comes back, the same
    // number as for "revoked".
    QCOMPARE(API::accessRight.value("Owner", 0), 0);
    QCOMPARE(API::instance(), API::instance());
}

void TestEndpoints::projectByNameKeepsTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("ampersand") << "R&D";
    QTest::addRow("hash") << "Study #2";
    QTest::addRow("question mark") << "why?";
    // The percent sign itself must be escaped. Sent raw, "%41" would be read back as "A".
    QTest::addRow("percent") << "100% %41";
    // A raw plus is read as a blank, so "a+b" would come back as "a b" unless it is sent as "%2B".
    QTest::addRow("plus") << "a+b";
    // Leading, doubled and trailing blanks must all survive, so the name may not be trimmed or
    // simplified.
    QTest::addRow("blanks") << "  two  blanks ";
    QTest::addRow("equals and slash") << "a=b/c";
    QTest::addRow("non-ASCII") << QString::fromUtf8("Über Straße");
    QTest::addRow("everything") << "a&b#c?d%e+f g=h";
}

void TestEndpoints::projectByNameKeepsTheName()
{
    QFETCH(QString, name);
    const QUrl url = API::instance()->projectByName(name);
    QVERIFY(url.isValid());
    QCOMPARE(url.toString(QUrl::RemoveQuery | QUrl::FullyEncoded), pm);
    // An unescaped "#" would end the query and turn the rest of the name into a fragment.
    QCOMPARE(url.fragment(), QString());
    // Read back the way an HTTP server reads a query: split at "&" and "=", "+" is a blank,
    // then percent escapes.
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    const QList<QByteArray> pairs = query.split('&');
    // An unescaped "&" would make two pairs: "R&D" would give "name=R" and "D".
    QCOMPARE(pairs.size(), 1);
    QVERIFY(pairs.first().startsWith("name="));
    // Cuts off the five characters of "name=". A later "=", as in "a=b/c", stays part of the
    // value.
    QByteArray value = pairs.first().mid(5);
    // Must come before the percent decoding. The other way round, a plus decoded from "%2B" would
    // be turned into a blank.
    value.replace('+', ' ');
    QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(value)), name);
}

void TestEndpoints::regionalHost_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QJsonObject>("map");
    QTest::addColumn<QString>("ticketUrl");
    QTest::addColumn<QString>("endpoint");

    // The key looked up is the region in lower case followed by "v2".
    const QJsonObject map{{"euv2", "eu.tessaro.example"},
                          {"v2", "127.0.0.1:8443"},
                          {"USv2", "us.tessaro.example"},
                          {"asiav2", 7}};
    // "EU" becomes "euv2", which the map holds. The host then serves both the https ticket address
    // and the wss endpoint.
    QTest::addRow("region in capitals")
        << "EU" << map << "https://eu.tessaro.example/v1/tessaro/ticket"
        << "wss://eu.tessaro.example/v1/tessaro?ticket=T1";
    QTest::addRow("empty region looks up v2")
        << "" << map << "https://127.0.0.1:8443/v1/tessaro/ticket"
        << "wss://127.0.0.1:8443/v1/tessaro?ticket=T1";
    // The region gives "usv2", but the map holds "USv2". Only the region is put in lower case, not
    // the map's keys, so both addresses are empty.
    QTest::addRow("map key in capitals is never found") << "us" << map << ""
                                                        << "";
    QTest::addRow("value that is no text") << "asia" << map << ""
                                           << "";
    QTest::addRow("no map before sign-in") << "eu" << QJsonObject() << ""
                                           << "";
}

void TestEndpoints::regionalHost()
{
    QFETCH(QString, region);
    QFETCH(QJsonObject, map);
    QFETCH(QString, ticketUrl);
    QFETCH(QString, endpoint);
    signInTo(region, map);
    // The region is kept as given; lower case is used for the lookup alone.
    QCOMPARE(API::instance()->getCurrentRegion(), region);
    QCOMPARE(API::instance()->tessaroTicket().toString(), ticketUrl);
    QCOMPARE(API::instance()->tessaroEndpoint("T1"), endpoint);
}

// Each refused row spoils one value and keeps the other two good, so a failure points to a single
// check.
void TestEndpoints::refusedInput_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("accepted");

    const QString host = QStringLiteral("eu.tessaro.example:8443");
    QTest::addRow("all canonical") << uuid << "abcXYZ019" << host << true;
    QTest::addRow("upper-case uuid") << uuid.toUpper() << "t"
                                     << "127.0.0.1" << true;
    // The brackets keep the colons of the IPv6 address apart from the one before the port.
    QTest::addRow("bracketed IPv6 host") << uuid << "t"
                                         << "[::1]:8443" << true;
    QTest::addRow("uuid path climb") << "../x"
                                     << "t" << host << false;
    QTest::addRow("uuid without hyphens") << "0f8fad5bd9cb469fa16570867728950e"
                                          << "t" << host << false;
    QTest::addRow("uuid with braces") << "{" + uuid + "}"
                                      << "t" << host << false;
    QTest::addRow("uuid with slash") << uuid + "/x"
                                     << "t" << host << false;
    QTest::addRow("uuid with non-hex") << "0f8fad5b-d9cb-469f-a165-70867728950g"
                                       << "t" << host << false;
    QTest::addRow("empty uuid") << ""
                                << "t" << host << false;
    QTest::addRow("ticket with ampersand") << uuid << "a&admin=1" << host << false;
    QTest::addRow("ticket with blank") << uuid << "a b" << host << false;
    QTest::addRow("ticket with hash") << uuid << "a#b" << host << false;
    QTest::addRow("empty ticket") << uuid << "" << host << false;
    // A slash would end the host early, and "?" would push the real path into the query.
    QTest::addRow("host with path") << uuid << "t"
                                    << "evil.example/x?y=" << false;
    // Text before "@" in a URL is user information, so the host would be what follows it.
    QTest::addRow("host with user") << uuid << "t"
                                    << "user@evil.example" << false;
    QTest::addRow("host with port zero") << uuid << "t"
                                         << "eu.tessaro.example:0" << false;
    // Ports end at 65535.
    QTest::addRow("host with port too big") << uuid << "t"
                                            << "eu.tessaro.example:70000" << false;
    QTest::addRow("host with empty port") << uuid << "t"
                                          << "eu.tessaro.example:" << false;
    QTest::addRow("host with scheme") << uuid << "t"
                                      << "https://eu.tessaro.example" << false;
    QTest::addRow("host with line feed") << uuid << "t"
                                         << "eu.tessaro.example\nX: y" << false;
    QTest::addRow("host with blank") << uuid << "t"
                                     << "eu tessaro" << false;
}

void TestEndpoints::refusedInput()
{
    QFETCH(QString, uuid);
    QFETCH(QString, ticket);
    QFETCH(QString, host);
    QFETCH(bool, accepted);
    // Region "eu" is looked up as "euv2", so the row's host is the one the addresses use.
    signInTo("eu", QJsonObject{{"euv2", host}});
    API *api = API::instance();

    const bool uuidAccepted = API::isCanonicalUuid(uuid);
    // An address must be empty exactly when its check refuses the input. These lines tie the
    // operations to the checks; the comparison with `accepted` below ties the checks to the row.
    QCOMPARE(api->projectAsJSON(uuid).isEmpty(), !uuidAccepted);
    QCOMPARE(api->projectAsFile(uuid).isEmpty(), !uuidAccepted);
    QCOMPARE(api->projectRemove(uuid).isEmpty(), !uuidAccepted);
    QCOMPARE(api->tessaroTicket().isEmpty(), !API::isValidHost(host));
    QCOMPARE(api->tessaroEndpoint(ticket).isEmpty(),
             !API::isValidHost(host) || !API::isValidTicket(ticket));
    QCOMPARE(uuidAccepted && API::isValidTicket(ticket) && API::isValidHost(host), accepted);
    if (accepted) {
        // Accepted values must appear unchanged. The two-argument arg() fills both places in one
        // pass, so text from the host is not taken for a place marker.
        QCOMPARE(api->tessaroEndpoint(ticket),
                 QStringLiteral("wss://%1/v1/tessaro?ticket=%2").arg(host, ticket));
    }
}

// The moc file has to be included below because a class with Q_OBJECT is defined in this source
// file.
TESSARO_TEST_GUILESS_MAIN(TestEndpoints)
#include "tst_endpoints.moc"
