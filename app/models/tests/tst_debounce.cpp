// The debounce timer: a burst of restarts gives one timeout one interval after the last.

#include "delayedsignaltrigger.h"
#include "testprogram.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

class TestDebounce : public QObject
{
    Q_OBJECT

private slots:
    void burstGivesOneTimeout();
    void zeroIntervalFiresOnceAtTheNextPass();
    void neverRestartedNeverFires();
};

void TestDebounce::burstGivesOneTimeout()
{
    QObject owner;
    DelayedSignalTrigger trigger(500, &owner);
    QVERIFY(trigger.isSingleShot());
    QCOMPARE(trigger.parent(), &owner);
    QSignalSpy timeouts(&trigger, &QTimer::timeout);
    QElapsedTimer sinceLast;

    for (int i = 0; i < 10; ++i) {
        trigger.restart();
        sinceLast.start();
        if (i < 9) {
            // Events are handled between the restarts, as in a running application; the sleep
            // keeps a slow machine from stretching a gap past the interval.
            QCoreApplication::processEvents();
            QThread::msleep(100);
            QCoreApplication::processEvents();
        }
    }
    QCOMPARE(timeouts.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(timeouts.count(), 1, 5000);
    // Coarse timers may fire up to 5 % early.
    QVERIFY2(sinceLast.elapsed() >= 475, qPrintable(QString::number(sinceLast.elapsed())));
    QTest::qWait(700);
    QCOMPARE(timeouts.count(), 1);
    QVERIFY(!trigger.isActive());
}

void TestDebounce::zeroIntervalFiresOnceAtTheNextPass()
{
    DelayedSignalTrigger trigger(0, nullptr);
    QSignalSpy timeouts(&trigger, &QTimer::timeout);
    for (int i = 0; i < 5; ++i)
        trigger.restart();
    QCOMPARE(timeouts.count(), 0);
    QTRY_COMPARE(timeouts.count(), 1);
    QTest::qWait(50);
    QCOMPARE(timeouts.count(), 1);
}

void TestDebounce::neverRestartedNeverFires()
{
    DelayedSignalTrigger trigger(20, nullptr);
    QSignalSpy timeouts(&trigger, &QTimer::timeout);
    QVERIFY(!trigger.isActive());
    QCOMPARE(trigger.interval(), 20);
    QTest::qWait(200);
    QCOMPARE(timeouts.count(), 0);
}

TESSARO_TEST_GUILESS_MAIN(TestDebounce)
#include "tst_debounce.moc"
