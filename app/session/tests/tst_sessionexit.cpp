#include "connection.h"
#include "datahelper.h"
#include "tpjfile.h"
#include "websockethandler.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

const char childSwitch[] = "--session-child";

// A process that opens the session's connection to the local service and leaves it open when the
// application ends; it prints the service's process id.
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TPJFile *session = TPJFile::instance();
    if (!session->dataHelper().connectToServer(false))
        return 2;
    const qint64 pid = session->dataHelper().connection()->webSocketHandler()->serviceProcessId();
    QTextStream(stdout) << "service " << pid << Qt::endl;
    return 0;
}

// Whether the process runs: not gone and not a zombie that waits for its parent.
bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int end = text.lastIndexOf(')');
    return end > 0 && text.size() > end + 2 && text.at(end + 2) != 'Z';
}

} // namespace

class TestSessionExit : public QObject
{
    Q_OBJECT

private slots:
    void serviceEndsWithTheApplication();
};

// The session goes before the application: its connection ends the local service and the process
// exits cleanly, with no service left behind.
void TestSessionExit::serviceEndsWithTheApplication()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(childSwitch)});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(child.readAllStandardError().contains("~WebSocketHandler"),
             "the transport was not deleted");
    const QList<QByteArray> words = out.trimmed().split(' ');
    QCOMPARE(words.size(), 2);
    const qint64 pid = words.at(1).toLongLong();
    QVERIFY(pid > 0);
    QVERIFY(!processRuns(pid));
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], childSwitch) == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestSessionExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionexit.moc"
