// The canvas's manual order: an earlier arrangement kept while rows come and go, and the place
// of a circle dropped among the auto positions.

#include "motifcanvasorder.h"
#include "testprogram.h"

#include <QtTest>

// Runs two table-driven checks of MotifCanvasOrder's static functions, so no canvas, model or
// project is needed. One merges a remembered id order with the ids that exist now, the other turns
// a drop point into a target index. Each _data slot fills the table that the slot of the same name
// reads row by row, and the column names and types have to match its QFETCH lines.
class TestMotifCanvasOrder : public QObject
{
    Q_OBJECT

private slots:
    void keptOrder_data();
    void keptOrder();
    void rearrangedIndex_data();
    void rearrangedIndex();
};

void TestMotifCanvasOrder::keptOrder_data()
{
    QTest::addColumn<QList<int>>("remembered");
    QTest::addColumn<QList<int>>("current");
    QTest::addColumn<QList<int>>("expected");

    QTest::addRow("reset starts from the current order")
        << QList<int>{} << QList<int>{3, 1, 2} << QList<int>{3, 1, 2};
    QTest::addRow("a new motif goes last")
        << QList<int>{2, 1} << QList<int>{1, 2, 5} << QList<int>{2, 1, 5};
    QTest::addRow("deleted motifs leave")
        << QList<int>{4, 2, 1, 3} << QList<int>{1, 2} << QList<int>{2, 1};
    // 4 is gone and drops out, 2 and 1 keep their remembered order, and 7 and 6 follow in current
    // order, not sorted by id.
    QTest::addRow("both at once") << QList<int>{4, 2, 1} << QList<int>{1, 2, 7, 6}
                                  << QList<int>{2, 1, 7, 6};
    QTest::addRow("all gone") << QList<int>{1, 2} << QList<int>{} << QList<int>{};
}

void TestMotifCanvasOrder::keptOrder()
{
    QFETCH(QList<int>, remembered);
    QFETCH(QList<int>, current);
    QFETCH(QList<int>, expected);
    QCOMPARE(MotifCanvasOrder::keptOrder(remembered, current), expected);
}

namespace {

QVariantList positions(const QList<QPointF> &points)
{
    QVariantList list;
    for (const QPointF &point : points)
        list.append(QVariantMap{{"x", point.x()}, {"y", point.y()}});
    return list;
}

} // namespace

void TestMotifCanvasOrder::rearrangedIndex_data()
{
    QTest::addColumn<QVariantList>("positions");
    QTest::addColumn<int>("ownIndex");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("expected");

    const QVariantList four = positions({{100, 100}, {300, 100}, {100, 300}, {300, 300}});
    // The nearest position is index 3 at x 300. A drop at 320 lies right of it and gives 3, one at
    // 280 lies left and gives 3 - 1 = 2.
    QTest::addRow("right of the fourth") << four << 0 << QPointF(320, 290) << 3;
    QTest::addRow("left of the fourth") << four << 0 << QPointF(280, 310) << 2;
    // The nearest position is the circle's own, so -1 says that nothing moves.
    QTest::addRow("own place keeps it") << four << 0 << QPointF(90, 90) << -1;
    // One less than index 0 would be -1, the answer for no move, so the result stops at 0.
    QTest::addRow("left of the first is never below 0") << four << 3 << QPointF(50, 100) << 0;
    QTest::addRow("first wins on ties") << four << 3 << QPointF(200, 100) << 0;
    QTest::addRow("no positions") << QVariantList() << 0 << QPointF(1, 1) << -1;
}

void TestMotifCanvasOrder::rearrangedIndex()
{
    QFETCH(QVariantList, positions);
    QFETCH(int, ownIndex);
    QFETCH(QPointF, point);
    QFETCH(int, expected);
    QCOMPARE(MotifCanvasOrder::rearrangedIndex(positions, ownIndex, point.x(), point.y()), expected);
}

TESSARO_TEST_GUILESS_MAIN(TestMotifCanvasOrder)
#include "tst_motifcanvasorder.moc"
