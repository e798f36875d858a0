/*
 * Checks the two static budget calculations with tables of times and counts, then drives a live
 * controller through a QML engine. The live part creates one object to completion and abandons
 * another, and expects the controller to run only between the start and the end of each.
 */
#include "incubationcontroller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QTest>

// The engine's incubation controller: slice lengths, and slices only while objects incubate.
class IncubationControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void sliceFollowsTheTimeSpentElsewhere_data();
    void sliceFollowsTheTimeSpentElsewhere();
    void restFinishesWhenCheaperThanAFrame_data();
    void restFinishesWhenCheaperThanAFrame();
    void slicesRunOnlyWhileObjectsIncubate();
};

void IncubationControllerTest::sliceFollowsTheTimeSpentElsewhere_data()
{
    // The column types must match those fetched by the test exactly, hence the qint64 and int
    // casts in the rows.
    QTest::addColumn<qint64>("elsewhereMs");
    QTest::addColumn<int>("budgetMs");
    QTest::addRow("idle loop") << qint64(0) << int(IncubationController::MinimumSliceMs);
    QTest::addRow("short frame") << qint64(1) << int(IncubationController::MinimumSliceMs);
    // The expected slice is four times the time spent elsewhere: 60 ms gives 240. One millisecond
    // would give 4, and the minimum is expected instead; 900 would give 3600, and the maximum is
    // expected.
    QTest::addRow("costly frame") << qint64(60) << 240;
    QTest::addRow("very costly frame") << qint64(900) << int(IncubationController::MaximumSliceMs);
}

void IncubationControllerTest::sliceFollowsTheTimeSpentElsewhere()
{
    QFETCH(qint64, elsewhereMs);
    QFETCH(int, budgetMs);
    QCOMPARE(IncubationController::sliceBudget(elsewhereMs), budgetMs);
}

void IncubationControllerTest::restFinishesWhenCheaperThanAFrame_data()
{
    QTest::addColumn<qint64>("spentMs");
    QTest::addColumn<int>("made");
    QTest::addColumn<int>("left");
    QTest::addColumn<qint64>("elsewhereMs");
    QTest::addColumn<int>("restMs");
    // 100 objects in 200 ms leave 20 for about 40 ms: cheaper than a frame of 50 ms.
    QTest::addRow("short rest") << qint64(200) << 100 << 20 << qint64(50) << 61;
    // 25 objects at 2 ms each need 50 ms, which equals the frame and still counts as cheap enough.
    // The expected 76 is that estimate plus half of it plus 1, just as 40 gives 61 above; 30
    // objects need 60 ms and get 0.
    QTest::addRow("rest as long as the frame") << qint64(200) << 100 << 25 << qint64(50) << 76;
    QTest::addRow("rest longer than the frame") << qint64(200) << 100 << 30 << qint64(50) << 0;
    // At 2.5 ms each, 100 objects need 250 ms and are accepted, but 101 are refused. The frame of
    // 900 ms is far longer than either, so here the longest slice decides.
    QTest::addRow("within the longest slice")
        << qint64(250) << 100 << 100 << qint64(900) << int(IncubationController::MaximumSliceMs);
    QTest::addRow("rest beyond the longest slice") << qint64(250) << 100 << 101 << qint64(900) << 0;
    QTest::addRow("nothing left") << qint64(200) << 100 << 0 << qint64(50) << 0;
    QTest::addRow("nothing made: no pace") << qint64(200) << 0 << 1 << qint64(50) << 0;
}

void IncubationControllerTest::restFinishesWhenCheaperThanAFrame()
{
    QFETCH(qint64, spentMs);
    QFETCH(int, made);
    QFETCH(int, left);
    QFETCH(qint64, elsewhereMs);
    QFETCH(int, restMs);
    QCOMPARE(IncubationController::restBudget(spentMs, made, left, elsewhereMs), restMs);
}

void IncubationControllerTest::slicesRunOnlyWhileObjectsIncubate()
{
    // Declared before the engine so that it is destroyed after it: the engine keeps a pointer to
    // the controller.
    IncubationController controller;
    QQmlEngine engine;
    engine.setIncubationController(&controller);
    QCOMPARE(engine.incubationController(), &controller);
    QVERIFY(!controller.isRunning());

    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nQtObject { property int value: 1 }", QUrl());
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    QQmlIncubator incubator(QQmlIncubator::Asynchronous);
    component.create(incubator);
    // Asynchronous: made by the slices from the event loop, not at once.
    QVERIFY(incubator.isLoading());
    QVERIFY(controller.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(incubator.isReady(), 10000);
    QVERIFY(!controller.isRunning());
    // The incubator does not own the finished object, so the test deletes it.
    delete incubator.object();

    // Objects abandoned while they incubate stop the slices too.
    QQmlIncubator dropped(QQmlIncubator::Asynchronous);
    component.create(dropped);
    QVERIFY(controller.isRunning());
    // No event loop runs between this call and the check, so the controller must stop within
    // clear() itself.
    dropped.clear();
    QVERIFY(!controller.isRunning());
}

QTEST_MAIN(IncubationControllerTest)
#include "tst_incubationcontroller.moc"
