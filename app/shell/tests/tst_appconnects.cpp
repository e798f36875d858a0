#include "support/processes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <csignal>

// The application waits on its sign-in dialog without starting a service, and a SIGTERM ends
// it through the shutdown.
class AppConnectsTest : public QObject
{
    Q_OBJECT

private slots:
    void startsWithoutServiceAndEnds();
};

void AppConnectsTest::startsWithoutServiceAndEnds()
{
    const QString folder = qEnvironmentVariable("TESSARO_BIN_DIR");
    QVERIFY(!folder.isEmpty());
    QProcess application;
    application.setProgram(folder + QStringLiteral("/Tessaro"));
    application.start();
    QVERIFY(application.waitForStarted());
    const qint64 pid = application.processId();

    // The sign-in dialog chooses the storage: nothing starts the service before it.
    QTest::qWait(1500);
    QVERIFY(Processes::children(pid, QStringLiteral("tessaro-service")).isEmpty());

    ::kill(pid_t(pid), SIGTERM);
    QVERIFY(application.waitForFinished(10000));
    QCOMPARE(application.exitStatus(), QProcess::NormalExit);
    QCOMPARE(application.exitCode(), 0);
    QVERIFY(application.readAllStandardOutput().isEmpty());
    QVERIFY(application.readAllStandardError().isEmpty());
}

QTEST_GUILESS_MAIN(AppConnectsTest)
#include "tst_appconnects.moc"
