// The merger's checks of a candidate project: its question mode against the master and the
// projects added so far, on projects of the real local service; whether a merge target exists,
// locally and at the project manager's stand-in; and how often a candidate's document is fetched.

#include "cloudstandin.h"
#include "connection.h"
#include "datahelper.h"
#include "project.h"
#include "projectdocumentcontext.h"
#include "projectmerger.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// For the local service the name carries the path of the file, or its file URL.
QJsonObject info(const QString &file)
{
    return QJsonObject{{QStringLiteral("name"), file}, {QStringLiteral("project_uuid"), QString()}};
}

// Answers the given client for the documents made in a test.
class ClientContext final : public ProjectDocumentContext
{
public:
    explicit ClientContext(const DataHelper *client)
        : m_client(client)
    {
        // Replaces the context for all documents made from here on, so the object must be declared
        // after the client it hands out and before the merger or projects that use it.
        install(this);
    }
    // Puts the session back as the context, which the other tests rely on.
    ~ClientContext() override { install(TPJFile::instance()); }
    const DataHelper *serviceClient() const override { return m_client; }

private:
    const DataHelper *m_client;
};

// The whole-project answer of the project manager for a free-flow project without password.
QByteArray managerDocument()
{
    // A project made in memory needs no service to become a document. It has no password, so the
    // empty one opens it.
    const QJsonObject document = Project(true).convertToJson();
    return QJsonDocument(QJsonObject{{"status", true}, {"project_json", document}}).toJson();
}

} // namespace

// The project files are made once and shared by all tests, so a test that has to move or change a
// file works on a copy of its own. Each test makes its own merger and therefore starts without a
// master or a probe.
class TestMergeCandidates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void questionMode_data();
    void questionMode();
    void existsLocally();
    void fetchesLocally();
    void cloud();

private:
    // A closed project made by the session.
    QString created(const QString &name, bool singleQuestion, const QString &password = QString());
    // Turns the short names used in the data table into the paths made by initTestCase; an unknown
    // name gives an empty path, so a new name needs an entry here.
    QString fileOf(const QString &key) const;

    QTemporaryDir m_dir;
    QString m_free;
    QString m_free2;
    QString m_structured;
    QString m_structured2;
    QString m_protected;
    // A file that has the project ending but holds plain text, for the cases without a question
    // mode.
    QString m_notProject;
};

QString TestMergeCandidates::created(const QString &name, bool singleQuestion,
                                     const QString &password)
{
    const QString file = m_dir.filePath(name);
    TPJFile *session = TPJFile::instance();
    // QVERIFY returns without a value and so cannot stand in this function; a failure comes back
    // as an empty path, which initTestCase checks.
    if (!session->openProject(info(file), true, password, singleQuestion, true))
        return QString();
    // Closed at once, so that the merger later reads files that the session does not hold open.
    session->close();
    return file;
}

void TestMergeCandidates::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    // The local service has to be connected before the session can make the projects below.
    QVERIFY(session->dataHelper().connectToServer(false));
    m_free = created(QStringLiteral("free.tpj"), true);
    m_free2 = created(QStringLiteral("free two.tpj"), true);
    m_structured = created(QStringLiteral("structured.tpj"), false);
    m_structured2 = created(QStringLiteral("structured two.tpj"), false);
    m_protected = created(QStringLiteral("protected.tpj"), true, QStringLiteral("s3cret"));
    for (const QString &file : {m_free, m_free2, m_structured, m_structured2, m_protected})
        QVERIFY(!file.isEmpty());
    m_notProject = m_dir.filePath(QStringLiteral("notes.tpj"));
    QFile notes(m_notProject);
    // The file is closed when notes goes out of scope at the end of this function, so the text is
    // on disk before the first test reads it.
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("just some notes\n");
}

void TestMergeCandidates::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

QString TestMergeCandidates::fileOf(const QString &key) const
{
    if (key == QLatin1String("free"))
        return m_free;
    if (key == QLatin1String("free2"))
        return m_free2;
    if (key == QLatin1String("structured"))
        return m_structured;
    if (key == QLatin1String("structured2"))
        return m_structured2;
    if (key == QLatin1String("notes"))
        return m_notProject;
    return QString();
}

void TestMergeCandidates::questionMode_data()
{
    // An empty master or added means that this step is left out. The candidate is then asked about
    // once, with asMaster as the role it would take.
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("asMaster");
    QTest::addColumn<bool>("allowed");
    // No question mode: never.
    QTest::addRow("no mode, as first master") << ""
                                              << ""
                                              << "notes" << true << false;
    // A master is set here, so that only the candidate's missing mode can be the reason for the
    // refusal.
    QTest::addRow("no mode, to merge") << "free"
                                       << ""
                                       << "notes" << false << false;
    // The first master, whatever its mode.
    QTest::addRow("first master, free-flow") << ""
                                             << ""
                                             << "free" << true << true;
    QTest::addRow("first master, structured") << ""
                                              << ""
                                              << "structured" << true << true;
    // The candidate is a good project; it is refused because there is no master whose mode it
    // could match.
    QTest::addRow("to merge without master") << ""
                                             << ""
                                             << "free" << false << false;
    // The same mode as the master.
    QTest::addRow("to merge, same mode") << "free"
                                         << ""
                                         << "free2" << false << true;
    QTest::addRow("to merge, same structured mode") << "structured"
                                                    << ""
                                                    << "structured2" << false << true;
    // With a project already added, a new master is still welcome as long as its mode is that of
    // the old one.
    QTest::addRow("new master, same mode, one added") << "free"
                                                      << "free2"
                                                      << "free" << true << true;
    // Another mode: a master only while nothing is added.
    QTest::addRow("to merge, other mode") << "free"
                                          << ""
                                          << "structured" << false << false;
    QTest::addRow("to merge, free-flow into structured") << "structured"
                                                         << ""
                                                         << "free" << false << false;
    QTest::addRow("new master, other mode, nothing added") << "free"
                                                           << ""
                                                           << "structured" << true << true;
    // Differs from the row before only in the added project, which is what turns the answer from
    // true to false.
    QTest::addRow("new master, other mode, one added") << "free"
                                                       << "free2"
                                                       << "structured" << true << false;
}

void TestMergeCandidates::questionMode()
{
    QFETCH(QString, master);
    QFETCH(QString, added);
    QFETCH(QString, candidate);
    QFETCH(bool, asMaster);
    QFETCH(bool, allowed);
    ProjectMerger merger;
    // The master goes first because a project can only be added to a master of its mode. Both
    // files are unprotected, so the empty password loads them.
    if (!master.isEmpty())
        QVERIFY(merger.setMaster(info(fileOf(master)), QString()));
    if (!added.isEmpty())
        QVERIFY(merger.addProject(info(fileOf(added)), QString()));
    QCOMPARE(merger.tryProjectSingleQuestion(info(fileOf(candidate)), asMaster), allowed);
}

void TestMergeCandidates::existsLocally()
{
    ProjectMerger merger;
    QVERIFY(merger.exists(info(m_free)));
    // The same file named by URL must be found like the one named by path.
    QVERIFY(merger.exists(info(QUrl::fromLocalFile(m_free).toString())));
    // No test makes a file of this name in the directory.
    QVERIFY(!merger.exists(info(m_dir.filePath(QStringLiteral("merged.tpj")))));
    QVERIFY(!merger.exists(info(QString())));
}

// Locally the fetches cannot be counted: a file moved away after the checks shows whether the
// adding fetched it again.
void TestMergeCandidates::fetchesLocally()
{
    const QString copy = m_dir.filePath(QStringLiteral("copy.tpj"));
    const QString aside = copy + QStringLiteral(".aside");
    // Works on a copy, since the file is renamed below and the other tests still need the shared
    // one.
    QVERIFY(QFile::copy(m_free2, copy));
    ProjectMerger merger;
    QVERIFY(merger.tryProjectSingleQuestion(info(m_free), true));
    QVERIFY(merger.tryProjectPassword(info(m_free), QString()));
    QVERIFY(merger.setMaster(info(m_free), QString()));

    // Checked and added in one go: the checks' document is the one added.
    QVERIFY(merger.tryProjectSingleQuestion(info(copy), false));
    QVERIFY(merger.tryProjectPassword(info(copy), QString()));
    // From here on a second fetch would fail for want of the file, so the success of addProject
    // shows that it took over the probe.
    QVERIFY(QFile::rename(copy, aside));
    QVERIFY(merger.addProject(info(copy), QString()));
    QCOMPARE(merger.addedProjects().size(), 1);

    // Checked, then the events ran (a prompt was shown): the document is fetched again.
    QVERIFY(QFile::rename(aside, copy));
    // The add before took the probe away, so this check fetches the document anew and needs the
    // file back in its place.
    QVERIFY(merger.tryProjectSingleQuestion(info(copy), false));
    QVERIFY(QFile::rename(copy, aside));
    // Ends the turn of the event loop in which the probe was fetched; it can still answer checks
    // but is no longer taken over by an add.
    QCoreApplication::processEvents();
    // True although the file is gone: the same project is asked about, so the old probe answers.
    QVERIFY(merger.tryProjectPassword(info(copy), QString()));
    // The add fetches again and finds no file. That it fails is the proof that the older probe was
    // not used.
    QVERIFY(!merger.addProject(info(copy), QString()));
    QCOMPARE(merger.addedProjects().size(), 1);

    // A protected candidate: the password typed after the prompt loads it afresh.
    QVERIFY(!merger.tryProjectPassword(info(m_protected), QString()));
    // Stands for the time in which a password prompt is open.
    QCoreApplication::processEvents();
    QVERIFY(!merger.tryProjectPassword(info(m_protected), QStringLiteral("wrong")));
    QVERIFY(merger.tryProjectPassword(info(m_protected), QStringLiteral("s3cret")));
    // A refused password must leave nothing behind: the next add succeeds, and the list then holds
    // two projects, the copy and the protected one.
    QVERIFY(!merger.addProject(info(m_protected), QStringLiteral("wrong")));
    QVERIFY(merger.addProject(info(m_protected), QStringLiteral("s3cret")));
    QCOMPARE(merger.addedProjects().size(), 2);
    QFile::remove(aside);
}

// In the cloud the document comes from the project manager, where its fetches are counted, and a
// merge target exists when the manager knows a project of that name.
void TestMergeCandidates::cloud()
{
    CloudStandIn cloud;
    QVERIFY2(cloud.error().isEmpty(), qPrintable(cloud.error()));
    HttpsStandIn &standIn = cloud.server();
    DataHelper client;
    // Scripted before connecting, because connectToServer is what asks for the ticket.
    standIn.script("GET", "/v1/tessaro/ticket",
                   StandInAnswer::json(200, R"({"status":true,"ticket":"T1"})"));
    cloud.serveRegion();
    client.connection()->setTokens("A1", "R1");
    // The connecting is expected to return false here; what the test needs from it is the remote
    // mode, which the next line checks.
    QVERIFY(!client.connectToServer(true));
    QVERIFY(client.connection()->isRemote());
    // Drops the requests made while connecting, so that the counts below start at zero.
    standIn.reset();
    // Installed once the client is remote; from here on the merger's projects go through this
    // client instead of the session's.
    ClientContext context(&client);

    const QByteArray document = managerDocument();
    const QString masterUuid = QStringLiteral("11111111-1111-4111-8111-111111111111");
    const QString secondUuid = QStringLiteral("22222222-2222-4222-8222-222222222222");
    const QString thirdUuid = QStringLiteral("33333333-3333-4333-8333-333333333333");
    const QJsonObject master{{"name", "Master"}, {"project_uuid", masterUuid}, {"region", "eu"}};
    const QJsonObject second{{"name", "Second"}, {"project_uuid", secondUuid}, {"region", "eu"}};
    const QJsonObject third{{"name", "Third"}, {"project_uuid", thirdUuid}, {"region", "eu"}};
    // All three projects get the same free-flow document under their own paths, so that second and
    // third match the mode of the master. One script for each path is enough although third is
    // fetched three times.
    for (const QJsonObject &project : {master, second, third})
        standIn.script("GET", "/projects/" + project["project_uuid"].toString() + "/json",
                       StandInAnswer::json(200, document));
    // Counts the requests for exactly this project's document since the last reset, so there must
    // be no reset before the last of these counts.
    const auto fetches = [&standIn](const QString &uuid) {
        int count = 0;
        const QList<StandInRequest> requests = standIn.requests();
        for (const StandInRequest &request : requests)
            count += request.path == "/projects/" + uuid + "/json" ? 1 : 0;
        return count;
    };

    ProjectMerger merger;
    QVERIFY2(merger.tryProjectSingleQuestion(master, true), qPrintable(merger.probeError()));
    QVERIFY(merger.tryProjectPassword(master, QString()));
    QVERIFY(merger.setMaster(master, QString()));
    // Two checks and the loading share one fetch, as they follow each other in one turn of the
    // event loop.
    QCOMPARE(fetches(masterUuid), 1);

    QVERIFY(merger.tryProjectSingleQuestion(second, false));
    QVERIFY(merger.tryProjectPassword(second, QString()));
    QVERIFY(merger.addProject(second, QString()));
    QCOMPARE(fetches(secondUuid), 1);

    // A probe left from an earlier turn, and one of another project in between.
    QVERIFY(merger.tryProjectSingleQuestion(third, false));
    QCoreApplication::processEvents();
    // Answered by the probe from before the events ran, so the count stays at 1. The add below
    // does not take a probe of that age and brings it to 2.
    QVERIFY(merger.tryProjectPassword(third, QString()));
    QCOMPARE(fetches(thirdUuid), 1);
    QVERIFY(merger.addProject(third, QString()));
    QCOMPARE(fetches(thirdUuid), 2);
    QVERIFY(merger.tryProjectSingleQuestion(second, false));
    // The merger keeps a single probe. The adds used up the earlier ones, so asking about second
    // fetches it a second time, and asking about third then replaces that probe and makes its
    // third fetch.
    QVERIFY(merger.tryProjectSingleQuestion(third, false));
    QCOMPARE(fetches(secondUuid), 2);
    QCOMPARE(fetches(thirdUuid), 3);
    // Asking about projects that are already in the list adds nothing to it.
    QCOMPARE(merger.addedProjects().size(), 2);

    // The name is asked for as typed.
    standIn.script("GET", "/projects", StandInAnswer::json(200, R"({"status":true})"));
    // Without escaping, the & would start another query item and the # would end the query, so the
    // manager would see only "R".
    QVERIFY(merger.exists(QJsonObject{{"name", "R&D #1"}, {"project_uuid", ""}}));
    QCOMPARE(standIn.requests().last().queryValue("name"), QStringLiteral("R&D #1"));
    // Clears the requests so far, so that the count at the end covers the next question alone.
    standIn.reset();
    standIn.script("GET", "/projects",
                   StandInAnswer::json(404, R"({"status":false,"message":"not found"})"));
    // A 404 from the manager means that the name is free. It is a final answer: the count below
    // shows that it is asked once and not tried again.
    QVERIFY(!merger.exists(QJsonObject{{"name", "Fresh"}, {"project_uuid", ""}}));
    QCOMPARE(standIn.requestCount(), 1);
}

TESSARO_TEST_MAIN(TestMergeCandidates)
#include "tst_mergecandidates.moc"
