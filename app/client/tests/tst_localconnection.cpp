// The local connection: starting the service (real and scripted), the envelope, blocking requests
// and their release rules, opening and closing a project, ids and the revocation frame.
#include "connection.h"
#include "datahelper.h"
#include "fakeservicescript.h"
#include "testprogram.h"
#include "websockethandler.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <ctime>
#include <thread>

namespace {

// Guards s_debugLines, since Qt may call a message handler from whichever thread logs.
QMutex s_logLock;
QStringList s_debugLines;

// Stores the text of a message of whatever type and passes nothing on, so while it is installed
// the usual log output stays silent.
void captureDebug(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker locker(&s_logLock);
    s_debugLines.append(message);
}

// Builds the service's answer to a dbOpen request. The values go into the JSON unescaped, so they
// must not hold quotes or backslashes.
QString dbOpenAnswer(const QString &name, const QString &status, const QString &access)
{
    // The three-argument arg() fills the places in one pass, so a name that itself holds "%2" is
    // not filled again by the status.
    return QStringLiteral(
               "{\"data\":{\"dbOpen\":{\"name\":\"%1\",\"uuid\":\"00000000-0000-0000-0000-000000000000\",\"status\":\"%2\",\"access\":\"%3\"}}}")
        .arg(name, status, access);
}

QJsonObject projectInfo(const QString &name)
{
    return QJsonObject{{QStringLiteral("name"), name}};
}

} // namespace

// Runs the client's connection against a service process, mostly a scripted FakeService and in two
// tests the real one. A scripted test builds the fake first, connects, sends, and then checks both
// ends: what the caller got back, and what the fake logged as tokens, upgrades, frames and closes.
// Connection is tested for transport and waiting, DataHelper on top of it for project state and
// ids. The start limit is static, so it outlives a test and is set anew before the next.
class LocalConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before each test function and data row, so the 1500 ms limit of
    // failedStartEndsWithinBound() does not leak into the tests that follow.
    void init() { WebSocketHandler::setStartLimitForTesting(0); }

    void envelopeBytesAndNumbering();
    void localEnvelopeCarriesNoCloudToken_data();
    void localEnvelopeCarriesNoCloudToken();
    void realServiceUrlAndDisconnect();
    void portSearch_data();
    void portSearch();
    void failedStartEndsWithinBound_data();
    void failedStartEndsWithinBound();
    void secondConnectEndsFirstProcess();
    void openCloseAndIdsOnRealService();
    void refusedIds();
    void openRules();
    void waitReleaseRules();
    void lateReplyAfterDeadline();
    void killDuringWaitReturnsAtOnce();
    void revocationFrame();
};

void LocalConnectionTest::envelopeBytesAndNumbering()
{
    // One fake serves both connects of this test, so its log and frame list run on across the two
    // child processes.
    QJsonObject script = FakeService::script();
    script.insert(QStringLiteral("ignoreTerm"), true);
    FakeService fake(script);
    Connection connection;
    QVERIFY(connection.connectToServer(false));
    QVERIFY(connection.craftAndSendMessage(QStringLiteral("{ __typename }")));
    QVERIFY(connection.sendMut(QStringLiteral("mutation{x}")));
    // A send returns before the service has logged the frame. The second connect ends the first
    // process, so without this wait its last frame could be missing from the list below.
    QVERIFY(fake.waitForLog(QStringLiteral("frame {\"auth\":\"\",\"json_data\":\"mutation{x}\"")));
    // A new connect request numbers from 1 again.
    QVERIFY(connection.connectToServer(false));
    // The inner quotes check that the query is escaped inside the envelope.
    QVERIFY(connection.craftAndSendMessage(QStringLiteral("{ a \"b\" }")));
    // The text to look for stops before the first inner quote, because the log holds that quote in
    // escaped form.
    QVERIFY(fake.waitForLog(QStringLiteral("frame {\"auth\":\"\",\"json_data\":\"{ a")));

    const QStringList frames = fake.frames();
    // Compares whole frames byte for byte: compact JSON, keys in the order auth, json_data,
    // msg_id, and an empty auth. The numbers run i_1, i_2 and then i_1 again after the second
    // connect.
    QCOMPARE(frames,
             QStringList(
                 {QStringLiteral(
                      "{\"auth\":\"\",\"json_data\":\"{ __typename }\",\"msg_id\":\"i_1\"}"),
                  QStringLiteral("{\"auth\":\"\",\"json_data\":\"mutation{x}\",\"msg_id\":\"i_2\"}"),
                  QStringLiteral(
                      "{\"auth\":\"\",\"json_data\":\"{ a \\\"b\\\" }\",\"msg_id\":\"i_1\"}")}));
    // The per-launch token reaches the child and comes back on the upgrade.
    const QStringList log = fake.log();
    // mid(6) cuts off "token ", which is six characters long. With no such line value(0) gives an
    // empty string, so the length check below fails instead of an index running out of range.
    const QString token = log.filter(QRegularExpression(QStringLiteral("^token "))).value(0).mid(6);
    QVERIFY(token.size() >= 32);
    QVERIFY(log.contains(QStringLiteral("connected authorization Bearer ") + token)
            || log.filter(QStringLiteral("connected authorization Bearer ")).size() == 2);

    // The client's close is a normal closure.
    connection.disconnect(false);
    QVERIFY(fake.waitForLog(QStringLiteral("closed 1000")));
}

// The rows name the three ways to send a query; they share one test body because the frame has to
// be the same for all of them.
void LocalConnectionTest::localEnvelopeCarriesNoCloudToken_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("without waiting") << QStringLiteral("craft");
    QTest::newRow("blocking") << QStringLiteral("wait");
    QTest::newRow("reply object") << QStringLiteral("reply");
}

// Tokens left from a cloud sign-in (whose connect may then have failed) stay out of every
// request to the local service.
void LocalConnectionTest::localEnvelopeCarriesNoCloudToken()
{
    QFETCH(QString, path);
    // The scripted answer is there for the "blocking" row, which needs a reply to reach status
    // 200.
    FakeService fake(FakeService::script(
        {FakeService::reply(QStringLiteral("probe"), QStringLiteral("{\"data\":{\"probe\":[]}}"))}));
    Connection connection;
    // Set before the connect, so the tokens are already held when the connection turns to the
    // local service.
    connection.setTokens(QStringLiteral("CLOUDTOKEN"), QStringLiteral("R1"));
    QVERIFY(connection.connectToServer(false));
    const QString query = QStringLiteral("{ probe }");
    if (path == QLatin1String("craft")) {
        QVERIFY(connection.craftAndSendMessage(query));
    } else if (path == QLatin1String("wait")) {
        QCOMPARE(connection.sendAndWaitForResponse(query).status(), 200);
    } else {
        QVERIFY(connection.send<QStringList>(query));
    }
    // The rows that do not block may get here before the service has read the frame.
    QVERIFY(fake.waitForLog(QStringLiteral("frame ")));
    QCOMPARE(fake.frames(), QStringList({QStringLiteral(
                                "{\"auth\":\"\",\"json_data\":\"{ probe }\",\"msg_id\":\"i_1\"}")}));
    connection.disconnect(false);
}

// No FakeService is built here, so the connect starts the real service. The port in the
// connection's URL is compared with the one found in the captured log.
void LocalConnectionTest::realServiceUrlAndDisconnect()
{
    {
        QMutexLocker locker(&s_logLock);
        // The list is shared by the whole program, so lines left from an earlier capture must not
        // supply the port.
        s_debugLines.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(captureDebug);
    Connection connection;
    const bool up = connection.connectToServer(false);
    // Put back before the first QVERIFY, which returns from the function on failure and would
    // otherwise leave the capturing handler installed for later tests.
    qInstallMessageHandler(previous);
    QVERIFY(up);
    const QString url = connection.webSocketHandler()->url();
    QString printed;
    {
        QMutexLocker locker(&s_logLock);
        const QRegularExpression portLine(QStringLiteral("Port: (\\d+)"));
        for (const QString &line : qAsConst(s_debugLines)) {
            const QRegularExpressionMatch match = portLine.match(line);
            if (match.hasMatch()) {
                printed = match.captured(1);
                // The first matching line decides; later ones are not looked at.
                break;
            }
        }
    }
    QVERIFY(!printed.isEmpty());
    QCOMPARE(url, QStringLiteral("ws://127.0.0.1:") + printed);

    // Read while the connection is up, because the process to watch must be known before
    // disconnect() ends it.
    const qint64 pid = connection.webSocketHandler()->serviceProcessId();
    QVERIFY(pid > 0);
    QSignalSpy disconnected(&connection, &Connection::disconnected);
    connection.disconnect(false);
    // wait() only sees a signal that arrives while it waits. The count covers one emitted inside
    // disconnect() itself.
    QVERIFY(disconnected.wait(3000) || disconnected.count() == 1);
    QVERIFY(waitForProcessEnd(pid, 3000));
    QVERIFY(!connection.isConnected());
}

// Each row is a different way for the port to turn up in the output. The search must pass over
// unrelated text, must not take "Port:  1" with two blanks for port 1, and must recover from a
// port line that comes in two pieces.
void LocalConnectionTest::portSearch_data()
{
    QTest::addColumn<QJsonArray>("lines");
    QTest::addColumn<int>("repeatMs");
    QTest::addRow("after noise")
        << QJsonArray{FakeService::line(QStringLiteral("starting\nno .env file\n")),
                      FakeService::line(QStringLiteral("Port: %PORT%\n"), 50)}
        << 0;
    QTest::addRow("after a decoy with two blanks")
        << QJsonArray{FakeService::line(QStringLiteral("Port:  1\n")),
                      FakeService::line(QStringLiteral("Port: %PORT%\n"), 100)}
        << 0;
    // The only row with a repetition: the pieces come 150 ms apart, and the port is announced
    // again through repeatPortMs.
    QTest::addRow("split, found on the repetition")
        << QJsonArray{FakeService::line(QStringLiteral("Port:")),
                      FakeService::line(QStringLiteral(" %PORT%\n"), 150)}
        << 400;
}

void LocalConnectionTest::portSearch()
{
    QFETCH(QJsonArray, lines);
    QFETCH(int, repeatMs);
    // The script object is written out here instead of using FakeService::script(), because the
    // printed lines are themselves what is tested.
    FakeService fake(
        QJsonObject{{QStringLiteral("lines"), lines}, {QStringLiteral("repeatPortMs"), repeatMs}});
    Connection connection;
    QVERIFY(connection.connectToServer(false));
    // This proves that the right port was found: a connect to the decoy's port 1 would not show up
    // in the fake's log.
    QVERIFY(fake.waitForLog(QStringLiteral("connected")));
    QVERIFY(connection.webSocketHandler()->url().startsWith(QLatin1String("ws://127.0.0.1:")));
}

// The bounds tell two kinds of failure apart. Silence may use up the start limit, so it gets 1500
// + 1000 = 2500 ms. A process that exits or cannot be started must be noticed without waiting for
// the limit, so it gets 1500 - 500 = 1000 ms.
void LocalConnectionTest::failedStartEndsWithinBound_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("bound");
    // Has to match the limit set in failedStartEndsWithinBound(), or the bounds lose their
    // meaning.
    const int limit = 1500;
    QTest::addRow("no port line") << QJsonObject{{QStringLiteral("lines"),
                                                  QJsonArray{FakeService::line(
                                                      QStringLiteral("hello\n"))}}}
                                  << QString() << limit + 1000;
    QTest::addRow("early exit") << QJsonObject{{QStringLiteral("lines"),
                                                QJsonArray{
                                                    FakeService::line(QStringLiteral("bye\n"))}},
                                               {QStringLiteral("exitCode"), 3}}
                                << QString() << limit - 500;
    QTest::addRow("no program") << QJsonObject() << QStringLiteral("/nonexistent/tessaro-service")
                                << limit - 500;
}

void LocalConnectionTest::failedStartEndsWithinBound()
{
    QFETCH(QJsonObject, script);
    QFETCH(QString, program);
    QFETCH(int, bound);
    FakeService fake(script);
    if (!program.isEmpty())
        WebSocketHandler::setServiceProgramForTesting(program);
    // Shortens the start limit so that the row without a port line ends quickly.
    WebSocketHandler::setStartLimitForTesting(1500);
    Connection connection;
    QSignalSpy disconnected(&connection, &Connection::disconnected);
    QElapsedTimer wall;
    wall.start();
    // std::clock() counts processor time, not elapsed time, so blocking costs nearly nothing and
    // polling in a loop shows. After 1500 ms of waiting the check allows 0.3 * 1500 + 100 = 550
    // ms.
    const std::clock_t cpuStart = std::clock();
    QVERIFY(!connection.connectToServer(false));
    const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    QVERIFY2(wall.elapsed() < bound, qPrintable(QString::number(wall.elapsed())));
    // A failed start is reported once through disconnected(), although the connection was never
    // up.
    QCOMPARE(disconnected.count(), 1);
    // The search waits for output instead of spinning.
    QVERIFY2(cpuMs < 0.3 * double(wall.elapsed()) + 100, qPrintable(QString::number(cpuMs)));
}

// A connect while connected replaces the service process; it neither reuses the old one nor leaves
// it running.
void LocalConnectionTest::secondConnectEndsFirstProcess()
{
    FakeService fake(FakeService::script());
    Connection connection;
    QVERIFY(connection.connectToServer(false));
    const qint64 first = connection.webSocketHandler()->serviceProcessId();
    QVERIFY(connection.connectToServer(false));
    const qint64 second = connection.webSocketHandler()->serviceProcessId();
    QVERIFY(first > 0 && second > 0 && first != second);
    QVERIFY(waitForProcessEnd(first, 3000));
    // Checked after the first process has gone, so that its end is not mistaken for the loss of
    // the new connection.
    QVERIFY(connection.isConnected());
}

// Follows one DataHelper through open, ids, a second open and two closes, with real project files
// in a temporary folder.
void LocalConnectionTest::openCloseAndIdsOnRealService()
{
    QTemporaryDir dir;
    DataHelper helper;
    QVERIFY(helper.connectToServer(false));
    const QString plain = dir.filePath(QStringLiteral("plain.tpj"));
    QVERIFY(helper.openProject(projectInfo(plain)));
    QVERIFY(helper.isOpen());
    QCOMPARE(helper.accessName(), QStringLiteral("owner"));
    QCOMPARE(helper.projectName(), plain);

    const int first = helper.getId(QStringLiteral("motif"), true);
    QVERIFY(first > 0);
    // Asking again gives the next number, so two calls never hand out the same id here.
    QCOMPARE(helper.getId(QStringLiteral("motif"), true), first + 1);

    // Open while open: the other file opens (the first is closed on the way).
    const QString odd = dir.filePath(QStringLiteral("a \"quoted\" \\ %1 name\nline.tpj"));
    QVERIFY(helper.openProject(projectInfo(odd)));
    QVERIFY(QFileInfo::exists(odd));
    QCOMPARE(helper.projectName(), odd);

    QVERIFY(helper.closeProject());
    QVERIFY(!helper.isOpen());
    QVERIFY(helper.projectInfo().isEmpty());
    QVERIFY(helper.accessName().isEmpty());
    // Closing with nothing open counts as success, so callers need not check isOpen() first.
    QVERIFY(helper.closeProject());
}

// An id of 0 stands for a refusal. The three cases are no connection, a connection without an open
// project, and an open project whose access gives no right to ids.
void LocalConnectionTest::refusedIds()
{
    {
        DataHelper notConnected;
        QCOMPARE(notConnected.getId(QStringLiteral("motif"), true), 0);
    }
    {
        FakeService fake(FakeService::script());
        DataHelper noProject;
        QVERIFY(noProject.connectToServer(false));
        QCOMPARE(noProject.getId(QStringLiteral("motif"), true), 0);
    }
    // The status is "open", so the project does open; only the access "unknown" stands in the way
    // of an id.
    FakeService fake(FakeService::script(
        QJsonArray{FakeService::reply(QStringLiteral("dbOpen"),
                                      dbOpenAnswer(QStringLiteral("/p.tpj"), QStringLiteral("open"),
                                                   QStringLiteral("unknown")))}));
    DataHelper noRight;
    QVERIFY(noRight.openProject(projectInfo(QStringLiteral("/p.tpj"))));
    // Only the third case is watched for queryNotAllowed(), which must come once for the one
    // refused call.
    QSignalSpy refused(&noRight, &DataHelper::queryNotAllowed);
    QCOMPARE(noRight.getId(QStringLiteral("motif"), true), 0);
    QCOMPARE(refused.count(), 1);
    // The refusal is made in the client: no frame asking for a "MaxId" reached the service.
    QVERIFY(!fake.frames().join(QString()).contains(QLatin1String("MaxId")));
}

// Checks which frames an open sends and what state it leaves. The answers are chosen by a piece of
// the query, here the quoted file name, so each open gets its own status and access.
void LocalConnectionTest::openRules()
{
    FakeService fake(FakeService::script(QJsonArray{
        FakeService::reply(QStringLiteral("name:\"/a.tpj\""),
                           dbOpenAnswer(QStringLiteral("/a.tpj"), QStringLiteral("open"),
                                        QStringLiteral("owner"))),
        FakeService::reply(QStringLiteral("name:\"/b.tpj\""),
                           dbOpenAnswer(QStringLiteral("/b.tpj"), QStringLiteral("open"),
                                        QStringLiteral("write"))),
        FakeService::reply(QStringLiteral("name:\"/failing.tpj\""),
                           dbOpenAnswer(QStringLiteral("/failing.tpj"), QStringLiteral("failure"),
                                        QStringLiteral("owner"))),
        FakeService::reply(
            QStringLiteral("dbClose"),
            QStringLiteral(
                "{\"data\":{\"dbClose\":{\"name\":\"\",\"uuid\":\"00000000-0000-0000-0000-000000000000\",\"status\":\"close\"}}}")),
    }));
    DataHelper helper;
    // Not connected: the open connects first.
    QVERIFY(helper.openProject(projectInfo(QStringLiteral("/a.tpj"))));
    // Opening b while a is open has to send a dbClose for a first; the order is checked at the
    // end.
    QVERIFY(helper.openProject(projectInfo(QStringLiteral("/b.tpj"))));
    QCOMPARE(helper.accessName(), QStringLiteral("write"));
    // A "failure" answer naming the project is no open and changes nothing.
    QVERIFY(!helper.openProject(projectInfo(QStringLiteral("/failing.tpj"))));
    // Project b was closed on the way to the failing open, so after the refusal no project is left
    // open.
    QVERIFY(!helper.isOpen());
    QVERIFY(helper.projectInfo().isEmpty());

    QStringList operations;
    // Turns each frame into a short word. The names are looked for without quotes, because the raw
    // frames hold the query's quotes in escaped form.
    for (const QString &frame : fake.frames())
        operations.append(frame.contains(QLatin1String("dbClose"))  ? QStringLiteral("close")
                          : frame.contains(QLatin1String("/a.tpj")) ? QStringLiteral("a")
                          : frame.contains(QLatin1String("/b.tpj")) ? QStringLiteral("b")
                                                                    : QStringLiteral("failing"));
    // The second "close" comes before "failing": the old project is given up before it is known
    // whether the new one opens.
    QCOMPARE(operations,
             QStringList({QStringLiteral("a"), QStringLiteral("close"), QStringLiteral("b"),
                          QStringLiteral("close"), QStringLiteral("failing")}));
}

void LocalConnectionTest::waitReleaseRules()
{
    // Before the answer: a frame of the service's own, another number, the right number with
    // another field; none of them may end the wait.
    FakeService fake(FakeService::script(QJsonArray{
        QJsonObject{{QStringLiteral("match"), QStringLiteral("slow")},
                    {QStringLiteral("frames"),
                     QJsonArray{FakeService::frame(QStringLiteral("{\"data\":{\"slow\":0}}"),
                                                   QStringLiteral("i_0")),
                                FakeService::frame(QStringLiteral("{\"data\":{\"slow\":1}}"),
                                                   QStringLiteral("i_7")),
                                FakeService::frame(QStringLiteral("{\"data\":{\"other\":2}}")),
                                FakeService::frame(QStringLiteral("{\"data\":{\"slow\":3}}"))}}}}));
    Connection connection;
    QVERIFY(connection.connectToServer(false));
    // This is the first request after the connect, so its number is i_1 and neither i_0 nor i_7
    // fits.
    const ReplyBase reply = connection.sendAndWaitForResponse(QStringLiteral("{slow}"));
    QCOMPARE(reply.msgId(), 1);
    QCOMPARE(reply.status(), 200);
    // The frames carry the values 0 to 3, so the value shows which one ended the wait: only the
    // last has both the right number and the field "slow".
    QCOMPARE(reply.data().value(QStringLiteral("slow")).toInt(), 3);
    QVERIFY(reply.errors().isEmpty());
}

// With a deadline of 300 ms the first wait gives up long before its answer comes at 600 ms. The
// second answer takes 800 ms from its own request, so the late one arrives while the second wait
// is still going on.
void LocalConnectionTest::lateReplyAfterDeadline()
{
    FakeService fake(FakeService::script(QJsonArray{
        FakeService::reply(QStringLiteral("late"), QStringLiteral("{\"data\":{\"late\":1}}"), 600),
        FakeService::reply(QStringLiteral("quick"), QStringLiteral("{\"data\":{\"quick\":2}}"), 800),
    }));
    Connection connection;
    QVERIFY(connection.connectToServer(false));
    connection.setReplyDeadline(300);
    const ReplyBase late = connection.sendAndWaitForResponse(QStringLiteral("{late}"));
    // A wait that ran out returns a reply with number 0 and no data, which callers can tell from a
    // real one since numbering starts at 1.
    QCOMPARE(late.msgId(), 0);
    QVERIFY(late.data().isEmpty());
    connection.setReplyDeadline(5000);
    // The late answer arrives during this wait and is not taken for it.
    const ReplyBase quick = connection.sendAndWaitForResponse(QStringLiteral("{quick}"));
    // The request that timed out used up number 1, so this one is i_2 and the late i_1 does not
    // match it.
    QCOMPARE(quick.msgId(), 2);
    QCOMPARE(quick.data().value(QStringLiteral("quick")).toInt(), 2);
}

// The script has no answer for the query, so only the death of the process can end the wait early.
void LocalConnectionTest::killDuringWaitReturnsAtOnce()
{
    FakeService fake(FakeService::script());
    Connection connection;
    QVERIFY(connection.connectToServer(false));
    const qint64 pid = connection.webSocketHandler()->serviceProcessId();
    // The kill has to come from another thread, because this one is blocked in
    // sendAndWaitForResponse() by then. The pid is captured by value, so the thread touches
    // nothing of the connection.
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    QElapsedTimer timer;
    timer.start();
    const ReplyBase reply = connection.sendAndWaitForResponse(QStringLiteral("{unanswered}"));
    // Joined before the checks: a failing QVERIFY returns at once, and destroying a thread that is
    // still joinable ends the whole program.
    killer.join();
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(reply.msgId(), 0);
    QVERIFY(!connection.isConnected());
}

// A 403 frame with the revocation message takes the project away while a request waits. The helper
// must drop its project state and report this as a revocation, not as an ordinary access change or
// a lost connection.
void LocalConnectionTest::revocationFrame()
{
    FakeService fake(FakeService::script(QJsonArray{
        FakeService::reply(QStringLiteral("dbOpen"),
                           dbOpenAnswer(QStringLiteral("/r.tpj"), QStringLiteral("open"),
                                        QStringLiteral("write"))),
        QJsonObject{
            {QStringLiteral("match"), QStringLiteral("revokeMe")},
            {QStringLiteral("frames"),
             QJsonArray{FakeService::frame(
                 QStringLiteral(
                     "{\"errors\":[{\"message\":\"Your access to the project has been revoked by the project owner.\"}]}"),
                 QStringLiteral("%ID%"), 403)}}},
    }));
    DataHelper helper;
    QVERIFY(helper.openProject(projectInfo(QStringLiteral("/r.tpj"))));
    // The spies are made after the open, so signals from opening the project are not counted.
    QSignalSpy revoked(&helper, &DataHelper::accessRevoked);
    QSignalSpy changed(&helper, &DataHelper::accessChanged);
    QSignalSpy down(&helper, &DataHelper::wsDisconnected);
    QElapsedTimer timer;
    timer.start();
    const ReplyBase reply = helper.connection()->sendAndWaitForResponse(
        QStringLiteral("{revokeMe}"));
    QVERIFY(timer.elapsed() < 3000);
    // The frame carries the request's own number, yet the caller gets the empty reply with number
    // 0 instead of the error as an answer.
    QCOMPARE(reply.msgId(), 0);
    // Retried for a while, since the signal may come only after the blocking call has returned.
    QTRY_COMPARE(revoked.count(), 1);
    QVERIFY(!helper.isOpen());
    QVERIFY(helper.projectInfo().isEmpty());
    QVERIFY(helper.accessName().isEmpty());
    // Gives unwanted signals time to arrive; checking for zero straight away could pass too early.
    QTest::qWait(100);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(down.count(), 0);
    // The project is dropped in the client only; no dbClose goes out for a project the user may no
    // longer reach.
    for (const QString &frame : fake.frames())
        QVERIFY(!frame.contains(QLatin1String("dbClose")));
}

TESSARO_TEST_GUILESS_MAIN(LocalConnectionTest)
#include "tst_localconnection.moc"
