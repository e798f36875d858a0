#include "support/processes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <csignal>

// The application connects in local mode once its event loop runs, and a SIGTERM ends it
// through the shutdown, which ends the service.
class AppConnectsTest : public QObject
{
    Q_OBJECT

private slots:
    void startsConnectsAndEndsTheService();
};

void AppConnectsTest::startsConnectsAndEndsTheService()
{
    const QString folder = qEnvironmentVariable("TESSARO_BIN_DIR");
    QVERIFY(!folder.isEmpty());
    QProcess application;
    application.setProgram(folder + QStringLiteral("/Tessaro"));
    application.start();
    QVERIFY(application.waitForStarted());
    const qint64 pid = application.processId();

    qint64 service = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QList<qint64> children = Processes::children(pid,
                                                               QStringLiteral("tessaro-service"));
            service = children.value(0);
            return service > 0 && Processes::connectedByTcp(pid, service);
        }(),
        15000);

    ::kill(pid_t(pid), SIGTERM);
    QVERIFY(application.waitForFinished(10000));
    QCOMPARE(application.exitStatus(), QProcess::NormalExit);
    QCOMPARE(application.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!Processes::isRunning(service), 5000);
    QVERIFY(application.readAllStandardOutput().isEmpty());
    QVERIFY(application.readAllStandardError().isEmpty());
}

QTEST_GUILESS_MAIN(AppConnectsTest)
#include "tst_appconnects.moc"
