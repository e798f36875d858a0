// Keep-alive and reconnection on the real local service (and the fake where the service cannot
// be made to do it), with shortened intervals unless said otherwise.
#include "connection.h"
#include "datahelper.h"
#include "fakeservicescript.h"
#include "testprogram.h"
#include "websockethandler.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Long enough that a loaded machine answers pings in time, short enough to keep the test quick.
// The pong time-out must stay below the ping period: every ping restarts it.
constexpr int pingMs = 600;
constexpr int pongTimeoutMs = 450;
// Counted from the moment the loss is reported, not from the last pong.
constexpr int giveUpMs = 2000;
// The wait between a dropped connection and the next start of a service.
constexpr int retryMs = 500;

// Gives 0 when no service is running, as after closeConnection().
qint64 servicePid(const DataHelper &helper)
{
    return helper.connection()->webSocketHandler()->serviceProcessId();
}

// SIGSTOP freezes the service but leaves its socket open, SIGCONT lets it go on, and SIGKILL ends
// it. The pid must be positive: kill() with 0 signals the test's own process group.
void signalProcess(qint64 pid, int signal)
{
    ::kill(static_cast<pid_t>(pid), signal);
}

} // namespace

// Freezes, resumes or kills the service behind a connection and watches through signal spies how
// the client reacts. A silent service is first reported lost; if it answers again in time the
// connection is kept, otherwise it is dropped and a new service is started after the retry wait.
// The intervals are static state, so they are set before a test builds its connection and put back
// afterwards. Most waits are sums of these intervals plus slack for a slow machine.
class KeepAliveTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pongsInTime();
    void busyServiceIsNotLost();
    void lostAndRetained();
    void givenUpAndReopened_data();
    void givenUpAndReopened();
    void killedAndReopened();
    void takenOverByAnotherSession();
    void noRetryAfterDisconnect();
    void newConnectionSurvivesOldGiveUp();
    void failingRestartsGoOnOnePerPeriod();
    void realIntervals();

private:
    // Shared by the tests, each of which uses its own file name in it. The directory goes away
    // with the test object.
    QTemporaryDir m_dir;
};

void KeepAliveTest::init()
{
    WebSocketHandler::Intervals intervals;
    intervals.ping = pingMs;
    intervals.pongTimeout = pongTimeoutMs;
    intervals.giveUp = giveUpMs;
    intervals.retry = retryMs;
    WebSocketHandler::setIntervalsForTesting(intervals);
}

void KeepAliveTest::cleanup()
{
    // A default-built Intervals holds the real values, which realIntervals() also relies on.
    WebSocketHandler::setIntervalsForTesting(WebSocketHandler::Intervals());
}

void KeepAliveTest::pongsInTime()
{
    DataHelper helper;
    QVERIFY(helper.connectToServer(false));
    Connection *connection = helper.connection();
    // The spies are attached after connecting, so the first connection is not counted.
    QSignalSpy lost(connection, &Connection::connectionLost);
    QSignalSpy connected(connection, &Connection::connected);
    QSignalSpy disconnected(connection, &Connection::disconnected);
    // 3600 ms, room for about six pings. The connected signal is checked too because it also
    // reports a lost connection that came back.
    QTest::qWait(6 * pingMs);
    QCOMPARE(lost.count(), 0);
    QCOMPARE(connected.count(), 0);
    QCOMPARE(disconnected.count(), 0);
}

// A pong queued behind the answers to a burst of requests comes late; the answers arriving
// meanwhile show that the service is there, so nothing is lost and no request is refused.
void KeepAliveTest::busyServiceIsNotLost()
{
    WebSocketHandler::Intervals intervals;
    // Shorter than in init(), so that pongs held up by the burst really come late. The time-out
    // still stays below the ping period.
    intervals.ping = 250;
    intervals.pongTimeout = 200;
    intervals.giveUp = giveUpMs;
    intervals.retry = retryMs;
    WebSocketHandler::setIntervalsForTesting(intervals);
    DataHelper helper;
    QVERIFY(helper.connectToServer(false));
    Connection *connection = helper.connection();
    QSignalSpy lost(connection, &Connection::connectionLost);
    QTest::qWait(2 * intervals.ping);
    for (int i = 0; i < 20000; ++i)
        QVERIFY(connection->craftAndSendMessage(QStringLiteral("{ __typename }")));
    // Sent behind the whole burst, so waiting for its answer keeps the test going while the
    // service works through the queue.
    QVERIFY(!connection->sendAndWaitForResponse(QStringLiteral("{ __typename }")).data().isEmpty());
    QCOMPARE(lost.count(), 0);
}

void KeepAliveTest::lostAndRetained()
{
    DataHelper helper;
    QVERIFY(helper.openProject(
        QJsonObject{{QStringLiteral("name"), m_dir.filePath(QStringLiteral("kept.tpj"))}}));
    Connection *connection = helper.connection();
    QSignalSpy lost(&helper, &DataHelper::wsConnectionLost);
    QSignalSpy dropped(&helper, &DataHelper::wsDisconnected);
    QSignalSpy retained(connection, &Connection::connected);
    QSignalSpy reconnected(connection, &Connection::reconnected);
    const qint64 pid = servicePid(helper);

    signalProcess(pid, SIGSTOP);
    QTRY_VERIFY_WITH_TIMEOUT(lost.count() > 0, pingMs + pongTimeoutMs + 2000);
    // Stays silent for another 900 ms, well inside the 2000 ms before giving up, so the connection
    // is lost but not yet dropped.
    QTest::qWait(2 * pongTimeoutMs);
    // Only a signal sent after the service resumes may count as proof that the connection was
    // kept.
    retained.clear();
    signalProcess(pid, SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(retained.count() > 0, 2000);
    QVERIFY(connection->isConnected());
    // Waits longer than one retry period, so a restart wrongly left pending would show up as a
    // reconnection.
    QTest::qWait(retryMs + 100);
    QCOMPARE(reconnected.count(), 0);
    // The socket never closed: nothing reported it as dropped.
    QCOMPARE(dropped.count(), 0);
    QCOMPARE(servicePid(helper), pid);
    QVERIFY(helper.isOpen());
    // The project was not opened again: the next id continues the service's counter.
    QVERIFY(helper.getId(QStringLiteral("motif"), true) > 0);
}

void KeepAliveTest::givenUpAndReopened_data()
{
    QTest::addColumn<bool>("withProject");
    QTest::addRow("with a project") << true;
    QTest::addRow("without a project") << false;
}

void KeepAliveTest::givenUpAndReopened()
{
    QFETCH(bool, withProject);
    DataHelper helper;
    const QJsonObject info{{QStringLiteral("name"), m_dir.filePath(QStringLiteral("given.tpj"))}};
    if (withProject)
        QVERIFY(helper.openProject(info));
    else
        QVERIFY(helper.connectToServer(false));
    Connection *connection = helper.connection();
    QSignalSpy disconnected(connection, &Connection::disconnected);
    QSignalSpy reconnected(connection, &Connection::reconnected);
    // Notes whether the project is open at the moment wsConnected is sent. Listeners may use the
    // project right away, so it has to be reopened before the signal.
    QList<bool> openAtConnected;
    connect(&helper, &DataHelper::wsConnected, this,
            [&] { openAtConnected.append(helper.isOpen()); });
    const qint64 pid = servicePid(helper);

    signalProcess(pid, SIGSTOP);
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.count() > 0, pongTimeoutMs + pingMs + giveUpMs + 2000);
    // Started once the drop has been noticed, which is a little after it happened. The check below
    // therefore allows 50 ms less than the retry period.
    QElapsedTimer sinceDrop;
    sinceDrop.start();
    openAtConnected.clear();
    // A stopped process cannot act on a closed socket or a request to end until it is continued.
    signalProcess(pid, SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(reconnected.count() > 0, retryMs + 5000);
    QVERIFY2(sinceDrop.elapsed() >= retryMs - 50, qPrintable(QString::number(sinceDrop.elapsed())));
    // A different pid shows that a new service was started and the old one was not taken up again.
    QVERIFY(servicePid(helper) != pid);
    QTRY_COMPARE(openAtConnected.size(), 1);
    QCOMPARE(openAtConnected.first(), withProject);
    QCOMPARE(helper.isOpen(), withProject);
    QCOMPARE(helper.projectInfo(), withProject ? info : QJsonObject());
}

void KeepAliveTest::killedAndReopened()
{
    DataHelper helper;
    const QJsonObject info{{QStringLiteral("name"), m_dir.filePath(QStringLiteral("killed.tpj"))}};
    QVERIFY(helper.openProject(info));
    QSignalSpy disconnected(helper.connection(), &Connection::disconnected);
    QSignalSpy connected(&helper, &DataHelper::wsConnected);
    // Killing the process closes its socket at once, so the drop shows without waiting for a
    // missing pong or the give-up time.
    signalProcess(servicePid(helper), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.count() > 0, 2000);
    QVERIFY(!helper.isOpen());
    // The project is no longer open, but its information is kept; the reopening after the restart
    // needs it.
    QCOMPARE(helper.projectInfo(), info);
    QTRY_VERIFY_WITH_TIMEOUT(connected.count() > 0, retryMs + 5000);
    QVERIFY(helper.isOpen());
    QVERIFY(helper.getId(QStringLiteral("motif"), true) > 0);
}

void KeepAliveTest::takenOverByAnotherSession()
{
    // The fake answers a message matching "takeover" with no frames and closes the socket with
    // code 4000, which the client reports as another session taking over.
    FakeService fake(FakeService::script(
        QJsonArray{QJsonObject{{QStringLiteral("match"), QStringLiteral("takeover")},
                               {QStringLiteral("frames"), QJsonArray()},
                               {QStringLiteral("close"), 4000}}}));
    Connection connection;
    QVERIFY(connection.connectToServer(false));
    QSignalSpy takenOver(&connection, &Connection::closedDueToAnotherSession);
    QSignalSpy disconnected(&connection, &Connection::disconnected);
    QVERIFY(connection.craftAndSendMessage(QStringLiteral("{takeover}")));
    QTRY_VERIFY_WITH_TIMEOUT(takenOver.count() > 0, 3000);
    // Ten retry periods, 5000 ms, without a second start: this kind of close leads to no retry.
    QTest::qWait(10 * retryMs);
    QCOMPARE(fake.starts().size(), 1);
    QCOMPARE(disconnected.count(), 0);
    // Reconnecting is still enabled, so the missing retry comes from the close code and not from a
    // switched-off setting.
    QVERIFY(connection.isReconnectEnabled());

    QSignalSpy connected(&connection, &Connection::connected);
    QSignalSpy reconnected(&connection, &Connection::reconnected);
    QVERIFY(connection.connectToServer(false));
    // Connecting by hand after a takeover is reported as a reconnection, not as a first
    // connection.
    QCOMPARE(reconnected.count(), 1);
    QCOMPARE(connected.count(), 0);
}

void KeepAliveTest::noRetryAfterDisconnect()
{
    DataHelper helper;
    QVERIFY(helper.connectToServer(false));
    // Read before closing, since the pid is 0 afterwards.
    const qint64 pid = servicePid(helper);
    QSignalSpy disconnected(helper.connection(), &Connection::disconnected);
    helper.closeConnection();
    QVERIFY(waitForProcessEnd(pid, 3000));
    QTRY_COMPARE(disconnected.count(), 1);
    // Three retry periods, in which a wrongly scheduled restart would have brought up a new
    // service.
    QTest::qWait(3 * retryMs);
    QCOMPARE(servicePid(helper), 0);
    QVERIFY(!helper.isConnected());
}

void KeepAliveTest::newConnectionSurvivesOldGiveUp()
{
    DataHelper helper;
    QVERIFY(helper.connectToServer(false));
    QSignalSpy lost(helper.connection(), &Connection::connectionLost);
    const qint64 pid = servicePid(helper);
    signalProcess(pid, SIGSTOP);
    QTRY_VERIFY_WITH_TIMEOUT(lost.count() > 0, pingMs + pongTimeoutMs + 2000);
    // Closes while the give-up time of the lost connection is still running. That countdown must
    // not reach the connection opened next.
    helper.closeConnection();
    signalProcess(pid, SIGCONT);
    QVERIFY(helper.connectToServer(false));
    // Attached after the new connection is up, so the end of the old one is not counted.
    QSignalSpy disconnected(helper.connection(), &Connection::disconnected);
    // 2000 + 1200 ms, longer than what can be left of the old give-up time.
    QTest::qWait(giveUpMs + 2 * pingMs);
    QCOMPARE(disconnected.count(), 0);
    QVERIFY(helper.isConnected());
}

void KeepAliveTest::failingRestartsGoOnOnePerPeriod()
{
    QJsonObject script = FakeService::script();
    // The first start serves the connection, the second and third fail and the fourth succeeds,
    // which makes the four starts expected below.
    script.insert(QStringLiteral("failStarts"), QJsonArray{2, 3});
    FakeService fake(script);
    Connection connection;
    QVERIFY(connection.connectToServer(false));
    QSignalSpy reconnected(&connection, &Connection::reconnected);
    signalProcess(connection.webSocketHandler()->serviceProcessId(), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(reconnected.count() > 0, 6 * retryMs + 5000);
    // Two more periods show that the retries stop once a start has succeeded.
    QTest::qWait(2 * retryMs);
    const QList<qint64> starts = fake.starts();
    QCOMPARE(starts.size(), 4);
    // Begins at 2 because the gap between the first two starts depends on when the service was
    // killed. The gaps checked are those after a failed start, with half a period as tolerance.
    for (int i = 2; i < starts.size(); ++i)
        QVERIFY2(starts.at(i) - starts.at(i - 1) >= retryMs / 2,
                 qPrintable(QString::number(starts.at(i) - starts.at(i - 1))));
    QVERIFY(connection.isConnected());
}

// The real intervals: a silent service is reported lost after 3000 + 2500 ms, given up
// 60000 ms later, and replaced 2000 ms after that. Runs only with TESSARO_SLOW_TESTS set.
void KeepAliveTest::realIntervals()
{
    if (qEnvironmentVariableIsEmpty("TESSARO_SLOW_TESTS"))
        QSKIP("slow: set TESSARO_SLOW_TESTS to run it");
    // Replaces the short intervals set by init() and must come before the connection is made.
    WebSocketHandler::setIntervalsForTesting(WebSocketHandler::Intervals());
    DataHelper helper;
    const QJsonObject info{{QStringLiteral("name"), m_dir.filePath(QStringLiteral("real.tpj"))}};
    QVERIFY(helper.openProject(info));
    Connection *connection = helper.connection();
    QSignalSpy lost(connection, &Connection::connectionLost);
    QSignalSpy disconnected(connection, &Connection::disconnected);
    QSignalSpy reconnected(connection, &Connection::reconnected);
    // Pause the service that serves the connection now: on a loaded machine the connection can
    // move to a new service while the project opens.
    QTRY_VERIFY(connection->isConnected() && servicePid(helper) > 0);
    const qint64 pid = servicePid(helper);
    lost.clear();
    QElapsedTimer timer;
    timer.start();
    signalProcess(pid, SIGSTOP);
    // Also ends when the pid changes, so that a moved connection is reported below instead of
    // running into the time-out.
    QTRY_VERIFY_WITH_TIMEOUT(lost.count() > 0 || servicePid(helper) != pid, 7000);
    // The old service is resumed first because the failing check below leaves the function and
    // would leave it frozen.
    if (lost.isEmpty())
        signalProcess(pid, SIGCONT);
    QVERIFY2(lost.count() > 0,
             qPrintable(QStringLiteral("the connection moved from service %1 to %2 while paused")
                            .arg(pid)
                            .arg(servicePid(helper))));
    const qint64 lostAt = timer.elapsed();
    // A freeze just after a ping left takes about 2500 ms to be noticed; one just after a pong
    // takes up to 3000 + 2500 ms. The upper bound adds 500 ms of slack.
    QVERIFY(lostAt >= 2500 && lostAt <= 6000);
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.count() > 0, API::WSTimeout + 3000);
    // The loss is noticed by polling, so `lostAt` can be slightly late; 100 ms make up for that.
    QVERIFY(timer.elapsed() - lostAt >= API::WSTimeout - 100);
    signalProcess(pid, SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(reconnected.count() > 0, 8000);
    QTRY_VERIFY(helper.isOpen());
    QCOMPARE(helper.projectInfo(), info);
}

TESSARO_TEST_GUILESS_MAIN(KeepAliveTest)
#include "tst_keepalive.moc"
