// The child process behind the local service: output through both pipes to the last byte, the
// exit, start failures and an asked-for end, read by the event loop or by waitForFinished().
#include "spawnedprocess.h"
#include "testprogram.h"

#include <QSignalSpy>
#include <QtTest>

// Starts small shell programs through SpawnedProcess and checks what comes back. Output arrives
// through the two ready signals and is gathered by the test, while finished() reports the exit
// code and whether the child was ended from outside. The same scripts run once under the event
// loop and once inside waitForFinished(), and both ways must give the same bytes and a single
// finished().
class SpawnedProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void outputAndExit_data();
    void outputAndExit();
    void missingProgramDoesNotStart();
    void terminateEndsChild();
};

void SpawnedProcessTest::outputAndExit_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("waited");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<int>("exitCode");

    const QByteArray large(300000, 'x');
    // Doubles the rows, so that both ways of reading meet the same scripts.
    for (const bool waited : {false, true}) {
        const char *how = waited ? "waited" : "event loop";
        QTest::addRow("both pipes, exit code (%s)", how)
            << "echo out; echo err >&2; exit 3" << QStringList() << waited << QByteArray("out\n")
            << QByteArray("err\n") << 3;
        // More than a pipe holds, written just before the end.
        QTest::addRow("large output (%s)", how)
            << "head -c 300000 /dev/zero | tr '\\0' x" << QStringList() << waited << large
            << QByteArray() << 0;
        // pwd ends with a line break and printf adds none, so the expected output is
        // "/tmp\ngiven".
        QTest::addRow("folder and environment (%s)", how)
            << "pwd; printf %s \"$SPAWN_TEST\"" << QStringList{"SPAWN_TEST=given"} << waited
            << QByteArray("/tmp\ngiven") << QByteArray() << 0;
    }
}

void SpawnedProcessTest::outputAndExit()
{
    QFETCH(QString, script);
    QFETCH(QStringList, environment);
    QFETCH(bool, waited);

    QFETCH(QByteArray, output);
    QFETCH(QByteArray, error);
    QFETCH(int, exitCode);

    SpawnedProcess process;
    // Gathered with += because large output arrives in several pieces, each with its own signal.
    QByteArray readOutput, readError;
    connect(&process, &SpawnedProcess::readyReadStandardOutput, this,
            [&] { readOutput += process.readAllStandardOutput(); });
    connect(&process, &SpawnedProcess::readyReadStandardError, this,
            [&] { readError += process.readAllStandardError(); });
    QSignalSpy finished(&process, &SpawnedProcess::finished);
    // The child gets an explicit environment; PATH is added so that the shell finds head and tr.
    environment << QStringLiteral("PATH=") + qEnvironmentVariable("PATH");
    QVERIFY(process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, environment,
                          QStringLiteral("/tmp")));
    QVERIFY(process.isRunning());
    QVERIFY(process.processId() > 0);
    if (waited)
        QVERIFY(process.waitForFinished(10000));
    else
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);

    QCOMPARE(finished.count(), 1);
    // Compared without running the event loop again, so the output must be complete by the time
    // finished() has been emitted.
    QCOMPARE(readOutput, output);
    QCOMPARE(readError, error);
    QCOMPARE(finished.at(0).at(0).toInt(), exitCode);
    // The second argument is false for a child that exits by itself, even with code 3.
    QCOMPARE(finished.at(0).at(1).toBool(), false);
    QVERIFY(!process.isRunning());
}

void SpawnedProcessTest::missingProgramDoesNotStart()
{
    SpawnedProcess process;
    QSignalSpy finished(&process, &SpawnedProcess::finished);
    QVERIFY(!process.start(QStringLiteral("/nonexistent/program"), {}, {}, QString()));
    QVERIFY(!process.errorString().isEmpty());
    QVERIFY(!process.isRunning());
    // With nothing running there is nothing to wait for, so this returns true even with a time of
    // 0, and finished() is not emitted.
    QVERIFY(process.waitForFinished(0));
    QCOMPARE(finished.count(), 0);
}

void SpawnedProcessTest::terminateEndsChild()
{
    SpawnedProcess process;
    QSignalSpy finished(&process, &SpawnedProcess::finished);
    // The child would sleep for 30 s, so an end within the 10 s below can only come from
    // terminate().
    QVERIFY(process.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, {}, QString()));
    // Still running: a short wait says so.
    QVERIFY(!process.waitForFinished(50));
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(1).toBool(), true);
}

TESSARO_TEST_GUILESS_MAIN(SpawnedProcessTest)
#include "tst_spawnedprocess.moc"
