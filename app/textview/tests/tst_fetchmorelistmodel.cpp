// The fetch-more list model over a string list, checked throughout by the item model tester.

#include "fetchmorelistmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

namespace {

// The prefix lets a test tell the rows of a new list from those of the old one at the same index.
QStringList rows(int count, const QString &prefix = QStringLiteral("row"))
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(prefix + QString::number(i));
    return list;
}

// The counts shown: first, then after each fetchMore() while more can be fetched.
QList<int> counts(FetchMoreListModel &model)
{
    // The loop relies on canFetchMore() turning false once all the source rows are shown; a model
    // that kept answering true would never let it end.
    QList<int> result{model.rowCount()};
    while (model.canFetchMore()) {
        model.fetchMore();
        result.append(model.rowCount());
    }
    return result;
}

} // namespace

// Each test declares source, model and tester in that order, so they are destroyed in reverse and
// neither the model nor the tester outlives what it looks at. The exception is
// sourceModelProperty(), which lets the source die first on purpose.
class TestFetchMoreListModel : public QObject
{
    Q_OBJECT

private slots:
    void growth_data()
    {
        QTest::addColumn<int>("sourceRows");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("none") << 0 << QList<int>{0};
        QTest::newRow("fewer than the first") << 7 << QList<int>{7};
        QTest::newRow("25") << 25 << QList<int>{20, 25};
        // The first 20 rows show without a fetch, then each fetch adds 100. The last one is cut to
        // what is left: 220 + 100 would pass 250, so it adds 30.
        QTest::newRow("250") << 250 << QList<int>{20, 120, 220, 250};
    }
    void growth()
    {
        QFETCH(int, sourceRows);
        QFETCH(QList<int>, expected);
        QStringListModel source(rows(sourceRows));
        FetchMoreListModel model(&source);
        // From here on the tester checks the model at each signal it sends, so row counts that
        // disagree with the announced insertions or removals fail the test even where no QCOMPARE
        // looks.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(counts(model), expected);
        // With everything shown, a further fetch must add nothing.
        model.fetchMore();
        QCOMPARE(model.rowCount(), sourceRows);
        // Without rows there is no last index to ask for.
        if (sourceRows > 0)
            QCOMPARE(model.data(model.index(sourceRows - 1), Qt::DisplayRole).toString(),
                     QStringLiteral("row%1").arg(sourceRows - 1));
        QCOMPARE(model.roleNames(), source.roleNames());
    }

    void sourceReset_data()
    {
        QTest::addColumn<int>("fetches");
        QTest::addColumn<int>("newRows");
        QTest::addColumn<int>("expected");
        // One fetch has brought the model to 120 rows. A reset starts again with the first 20 and
        // does not keep min(120, 50) = 50.
        QTest::newRow("120 to 50") << 1 << 50 << 20;
        QTest::newRow("120 to 5") << 1 << 5 << 5;
        QTest::newRow("120 to 0") << 1 << 0 << 0;
        QTest::newRow("20 to 300") << 0 << 300 << 20;
        QTest::newRow("20 to 10") << 0 << 10 << 10;
    }
    void sourceReset()
    {
        QFETCH(int, fetches);
        QFETCH(int, newRows);
        QFETCH(int, expected);
        QStringListModel source(rows(250));
        FetchMoreListModel model(&source);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 0; i < fetches; ++i)
            model.fetchMore();
        // setStringList() resets the source model, and the new prefix proves that the data come
        // from the new list.
        source.setStringList(rows(newRows, QStringLiteral("new")));
        QCOMPARE(model.rowCount(), expected);
        if (expected > 0)
            QCOMPARE(model.data(model.index(expected - 1)).toString(),
                     QStringLiteral("new%1").arg(expected - 1));
        // After a reset from nothing the first rows come back.
        source.setStringList({});
        // An empty list must leave the model able to start over, which the next reset checks with
        // 30 rows.
        QCOMPARE(model.rowCount(), 0);
        source.setStringList(rows(30));
        QCOMPARE(model.rowCount(), 20);
    }

    void sourceRowsRemovedAndInserted()
    {
        QStringListModel source(rows(250));
        FetchMoreListModel model(&source);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.fetchMore();
        QCOMPARE(model.rowCount(), 120);
        // Shown are rows 0 to 119 and removed are 100 to 149, so 100 to 119 disappear. The model
        // does not refill from the rows behind; it stays at 100 until the next fetch.
        QVERIFY(source.removeRows(100, 50)); // 20 of them shown
        QCOMPARE(model.rowCount(), 100);
        QCOMPARE(model.data(model.index(99)).toString(), QStringLiteral("row99"));
        // The source has 200 rows left, and 150 to 199 lie behind the 100 shown.
        QVERIFY(source.removeRows(150, 50)); // none shown
        QCOMPARE(model.rowCount(), 100);
        // An insertion among the shown rows widens the window by three instead of pushing rows out
        // of it, so the old row 10 is found at 13.
        QVERIFY(source.insertRows(10, 3)); // among the shown
        QCOMPARE(model.rowCount(), 103);
        QCOMPARE(model.data(model.index(13)).toString(), QStringLiteral("row10"));
        // Row 103 is the first one not shown. An insertion exactly at this border counts as behind
        // the window and waits for a fetch.
        QVERIFY(source.insertRows(103, 5)); // after the shown
        QCOMPARE(model.rowCount(), 103);
        QVERIFY(source.removeRows(0, source.rowCount()));
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.canFetchMore());
        // Into an empty source: shown up to the first 20.
        QVERIFY(source.insertRows(0, 30));
        // The 30 inserted rows are not all shown at once; an empty model starts with the same
        // first step as after a reset.
        QCOMPARE(model.rowCount(), 20);
    }

    void sourceModelProperty()
    {
        FetchMoreListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &FetchMoreListModel::sourceModelChanged);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.canFetchMore());
        // Without a source a fetch must be harmless, and the role names are those of a plain
        // model.
        model.fetchMore();
        QCOMPARE(model.roleNames(), QStringListModel().roleNames());
        {
            // The inner block destroys the source while the model still points to it, which sets
            // up the checks after the block.
            QStringListModel source(rows(40));
            model.setSourceModel(&source);
            model.setSourceModel(&source);
            // Setting the same source twice must signal once.
            QCOMPARE(changed.count(), 1);
            QCOMPARE(model.rowCount(), 20);
        }
        // A destroyed source leaves no rows.
        QCOMPARE(model.sourceModel(), nullptr);
        QCOMPARE(model.rowCount(), 0);
        // The source is already null here, so this checks that clearing it again is accepted.
        model.setSourceModel(nullptr);
        QCOMPARE(model.rowCount(), 0);
    }
};

// The list models need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestFetchMoreListModel)
#include "tst_fetchmorelistmodel.moc"
