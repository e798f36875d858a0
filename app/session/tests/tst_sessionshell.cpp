// The session's reactions to the service client: access texts, the revocation, error texts, the
// connection count and closing.
#include "connection.h"
#include "datahelper.h"
#include "fakeservicescript.h"
#include "idmanager.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Records the session's notices and the signals around them, in order.
class SessionLog : public QObject
{
public:
    // Each connection has this log as its context, so it ends when the log goes out of scope. A
    // test makes its log only after the setup whose signals it doesn't want recorded. Error texts
    // get the prefix "error:" to set them apart from notices, which are stored as they come.
    explicit SessionLog(TPJFile *session)
    {
        connect(session, &TPJFile::canMutateChanged, this,
                [this] { entries.append(QStringLiteral("canMutateChanged")); });
        connect(session, &TPJFile::fileClosed, this,
                [this] { entries.append(QStringLiteral("fileClosed")); });
        connect(session, &TPJFile::notifyUser, this,
                [this](const QString &text) { entries.append(text); });
        connect(session, &TPJFile::errorOccurred, this,
                [this](const QString &text) { entries.append(QStringLiteral("error:") + text); });
    }
    QStringList entries;
};

// A fake that opens and closes "/s.tpj" (with access "write") and answers the given rules.
QJsonObject sessionScript(const QJsonObject &rule)
{
    return FakeService::script(
        QJsonArray{FakeService::reply(QStringLiteral("dbOpen"),
                                      QStringLiteral(
                                          "{\"data\":{\"dbOpen\":{\"name\":\"/s.tpj\",\"uuid\":"
                                          "\"00000000-0000-0000-0000-000000000000\",\"status\":"
                                          "\"open\",\"access\":\"write\"}}}")),
                   FakeService::reply(QStringLiteral("dbClose"),
                                      QStringLiteral(
                                          "{\"data\":{\"dbClose\":{\"name\":\"\",\"uuid\":"
                                          "\"00000000-0000-0000-0000-000000000000\"}}}")),
                   rule});
}

// A rule answering requests that contain match with one frame of the service's own.
QJsonObject pushRule(const QString &match, const QString &jsonData, int status = 200)
{
    return QJsonObject{{QStringLiteral("match"), match},
                       {QStringLiteral("frames"),
                        QJsonArray{FakeService::frame(jsonData, QStringLiteral("i_0"), status)}}};
}

} // namespace

// The session is one shared object, so a test that opens something ends with closeAndReset() to
// leave the next one a session without project or connection. init() is not called here, so the
// tests open through the data helper: TPJFile::openProject() would go on to load the motif model,
// while closing copes with missing models.
class SessionShellTest : public QObject
{
    Q_OBJECT

private slots:
    void accessTexts_data();
    void accessTexts();
    void revocationClosesBeforeTheText();
    void refusalTexts();
    void errorTexts_data();
    void errorTexts();
    void connectionCount();
};

void SessionShellTest::accessTexts_data()
{
    // "owner" and "Admin" both take the default branch of onAccessChanged(), which appends the
    // word as the service sent it. The read and write rows have whole sentences of their own.
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("text");
    QTest::addRow("read") << QStringLiteral("read")
                          << QStringLiteral("Your access has been changed by the project owner. "
                                            "You can now only read the project.");
    QTest::addRow("write") << QStringLiteral("write")
                           << QStringLiteral("Your access has been changed by the project "
                                             "owner. You can now write to the project.");
    QTest::addRow("owner") << QStringLiteral("owner")
                           << QStringLiteral("Your access has been changed to owner");
    QTest::addRow("unknown") << QStringLiteral("Admin")
                             << QStringLiteral("Your access has been changed to Admin");
}

void SessionShellTest::accessTexts()
{
    QFETCH(QString, access);
    QFETCH(QString, text);
    // Pushed by the service as a message of its own, once the project is open.
    FakeService fake(
        sessionScript(pushRule(QStringLiteral("pushAccess"),
                               QStringLiteral("{\"access_privilege\":\"%1\"}").arg(access))));
    TPJFile *session = TPJFile::instance();
    DataHelper &helper = session->dataHelper();
    QVERIFY(helper.openProject(QJsonObject{{QStringLiteral("name"), QStringLiteral("/s.tpj")}}));
    // Made after the open, so the two entries expected below can only come from the push.
    SessionLog log(session);
    QVERIFY(helper.connection()->craftAndSendMessage(QStringLiteral("{pushAccess}")));
    // The push arrives through the event loop, hence the waiting check on the size. The exact
    // comparison then fixes the order: views hear canMutateChanged before the user gets the text.
    QTRY_COMPARE(log.entries.size(), 2);
    QCOMPARE(log.entries, QStringList({QStringLiteral("canMutateChanged"), text}));
    QCOMPARE(helper.accessName(), access);
    // A changed access leaves the project open, unlike the revocation in the next test.
    QVERIFY(session->isOpened());
    session->closeAndReset();
}

void SessionShellTest::revocationClosesBeforeTheText()
{
    // The frame carries an empty object, so its status 403 is what the client has to recognise as
    // the revocation.
    FakeService fake(sessionScript(pushRule(QStringLiteral("revoke"), QStringLiteral("{}"), 403)));
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->dataHelper().openProject(
        QJsonObject{{QStringLiteral("name"), QStringLiteral("/s.tpj")}}));
    QVERIFY(session->isOpened());
    SessionLog log(session);
    QVERIFY(session->dataHelper().connection()->craftAndSendMessage(QStringLiteral("{revoke}")));
    QTRY_COMPARE(log.entries.size(), 2);
    // onAccessRevoked() runs the closing steps first, so whoever shows the text finds the project
    // already gone.
    QCOMPARE(log.entries,
             QStringList({QStringLiteral("fileClosed"),
                          QStringLiteral("Your access to the project has been revoked by the "
                                         "project owner.")}));
    // onAccessRevoked() does not call closeProject() itself, so this also checks that the data
    // helper gave up the project on its own.
    QVERIFY(!session->isOpened());
    session->closeAndReset();
}

void SessionShellTest::refusalTexts()
{
    TPJFile *session = TPJFile::instance();
    SessionLog log(session);
    // No project: no access at all.
    QVERIFY(!session->dataHelper().canQuery());
    // With true the refusal is announced, without an argument it is silent. The three refused
    // calls therefore leave two entries, and these are there at once, without waiting for the
    // event loop.
    QVERIFY(!session->canMutate(true));
    QVERIFY(!session->canMutate());
    QCOMPARE(log.entries, QStringList({QStringLiteral("You are not allowed to read this project."),
                                       QStringLiteral("You are not allowed to change this "
                                                      "project.")}));
}

void SessionShellTest::errorTexts_data()
{
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("text");
    // Every element adds its message and a line break. "a" and "b" give "a\nb\n", and the element
    // without a message adds a bare line break, which makes "a\nb\n\n".
    QTest::addRow("two and one without message")
        << QStringLiteral("[{\"message\":\"a\"},{\"message\":\"b\"},{\"path\":[\"x\"]}]")
        << QStringLiteral("a\nb\n\n");
    // Without elements the text is empty but the signal still goes out, so the log holds just
    // "error:".
    QTest::addRow("none") << QStringLiteral("[]") << QString();
    QTest::addRow("no array") << QStringLiteral("\"oops\"") << QString();
}

void SessionShellTest::errorTexts()
{
    QFETCH(QString, errors);
    QFETCH(QString, text);
    FakeService fake(FakeService::script(QJsonArray{
        FakeService::reply(QStringLiteral("failing"),
                           QStringLiteral("{\"errors\":%1,\"data\":null}").arg(errors))}));
    TPJFile *session = TPJFile::instance();
    // The script answers no dbOpen, and none is needed: errors reach the session over a bare
    // connection too.
    QVERIFY(session->dataHelper().connectToServer(false));
    SessionLog log(session);
    QVERIFY(session->dataHelper().connection()->craftAndSendMessage(QStringLiteral("{failing}")));
    QTRY_COMPARE(log.entries.size(), 1);
    QCOMPARE(log.entries.first(), QStringLiteral("error:") + text);
    session->closeAndReset();
}

void SessionShellTest::connectionCount()
{
    FakeService fake(sessionScript(
        pushRule(QStringLiteral("count"), QStringLiteral("{\"connection_count\":3}"))));
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->dataHelper().openProject(
        QJsonObject{{QStringLiteral("name"), QStringLiteral("/s.tpj")}}));
    QSignalSpy changed(session, &TPJFile::connectedUsersChanged);
    QVERIFY(session->dataHelper().connection()->craftAndSendMessage(QStringLiteral("{count}")));
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(session->connectedUserCount(), 3);

    QSignalSpy closed(session, &TPJFile::fileClosed);
    session->close();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!session->isOpened());
    QCOMPARE(session->connectedUserCount(), 0);
    // Closing sets the count to 0 without emitting connectedUsersChanged, so the spy still holds
    // only the signal of the push.
    QCOMPARE(changed.count(), 1);
    // Closing with nothing open still empties the session.
    session->close();
    // fileClosed comes from onFileClosed(), which close() runs only when closeProject() returns
    // true. A helper with nothing open must therefore report success.
    QCOMPARE(closed.count(), 2);
    session->closeAndReset();
}

TESSARO_TEST_GUILESS_MAIN(SessionShellTest)
#include "tst_sessionshell.moc"
