// The motif model's coding counts against the real local service on a generated project: codings
// saved through the session raise the counts after their push, a coding batch holds the counts
// until its end, and the scale role follows the counts.

#include "batchoperationmanager.h"
#include "dataaccess.h"
#include "highlight.h"
#include "motifmodel.h"
#include "motifsession_p.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using CountRow = KeyVariantValueModel<int>;

// Follows coding counts from a saved coding to the motif model's roles. The tests share one
// session, one model and three childless motifs, and Qt Test runs them in declaration order, so
// the counts left by one test are the start of the next. Two tests go through the service and its
// pushes by way of saveCodings, while the scales test installs count rows in the model directly.
// Reloads are queued on the event loop, which is why waits and processEvents calls stand between a
// change and its check.
Motif storedMotif(int id)
{
    return Motif(id, -1, QColor(Qt::blue), QStringLiteral("m%1").arg(id), QString(),
                 QDateTime(QDate(2024, 5, 1), QTime(12, 0)), QStringLiteral("ann"), 10, 20);
}

// The id also goes into the numeric arguments, so that codings of the same motif differ: id 4
// gives 4, 3 and 7.
Highlight coding(int id, int motifId)
{
    return Highlight(id, motifId, 1, 1, QColor(Qt::blue), id, 3, id + 3, QStringLiteral("ann"),
                     QDateTime(QDate(2024, 5, 1), QTime(12, 0)), 0, 0, 0, false);
}

} // namespace

class TestMotifCounts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pushedCodingsRaiseCounts();
    void batchHoldsCountsUntilItsEnd();
    void scales_data();
    void scales();

private:
    // Saves codings of these motifs through the session and waits for their pushes.
    bool saveCodings(const QList<int> &motifIds);

    // Holds the project file, so it has to outlive the session's use of it; cleanupTestCase closes
    // the project before this member is destroyed.
    QTemporaryDir m_dir;
    MotifModel *m_model = nullptr;
    // Runs on across the tests, so a later test does not save over a coding of an earlier one.
    int m_nextCodingId = 1;
};

void TestMotifCounts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(openMotiflessProject(m_dir.filePath(QStringLiteral("seeded.tpj"))));
    m_model = TPJFile::instance()->getMotifModel();
    QVERIFY(m_model);
    const QList<Motif> stored = storeMotifs({storedMotif(1), storedMotif(2), storedMotif(3)});
    QCOMPARE(stored.size(), 3);
    // Both spies are in place before setData, so a signal sent too early would be caught by the
    // zero check below.
    QSignalSpy changed(m_model, &MotifModel::highlightsChanged);
    QSignalSpy dataChanged(m_model, &QAbstractItemModel::dataChanged);
    m_model->setData(stored);
    QCOMPARE(m_model->rowCount(), 3);
    // The counts follow at the next pass of the event loop: none of the motifs has a coding.
    QCOMPARE(changed.count(), 0);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(dataChanged.count(), 1);
    const QVector<int> countRoles{MotifModel::HIGHLIGHTS_COUNT_ROLE(), MotifModel::SCALE_ROLE()};
    QCOMPARE(dataChanged.at(0).at(2).value<QVector<int>>(), countRoles);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(m_model->data(m_model->index(row), MotifModel::HIGHLIGHTS_COUNT_ROLE()).toInt(), 0);
        QCOMPARE(m_model->data(m_model->index(row), MotifModel::SCALE_ROLE()).toDouble(), 0.7);
    }
}

void TestMotifCounts::cleanupTestCase()
{
    closeProject();
}

// Returns true once exactly one push per requested coding has come in, and false when a save is
// refused. True says nothing about the counts, whose reload may still be queued, so callers wait
// for those themselves.
bool TestMotifCounts::saveCodings(const QList<int> &motifIds)
{
    TPJFile *session = TPJFile::instance();
    // Connected before the first save, or an early push would be missed.
    QSignalSpy pushes(session, &TPJFile::highlightSaved);
    for (int motifId : motifIds) {
        if (!session->dataHelper().saveAsync(coding(m_nextCodingId++, motifId)))
            return false;
    }
    // wait returns at the next push or after 100 ms, so one round may bring just one push. A
    // hundred rounds limit the wait for a missing push to about ten seconds.
    for (int i = 0; i < 100 && pushes.count() < motifIds.size(); ++i)
        pushes.wait(100);
    return pushes.count() == motifIds.size();
}

void TestMotifCounts::pushedCodingsRaiseCounts()
{
    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(m_model, &MotifModel::highlightsChanged);
    QSignalSpy dataChanged(m_model, &QAbstractItemModel::dataChanged);

    // Six pushes in one burst: the counts reload once they are all in, at least once.
    QVERIFY(saveCodings({2, 2, 3, 3, 3, 3}));
    QTRY_COMPARE(m_model->highlightsCount(3), 4);
    QCOMPARE(m_model->highlightsCount(2), 2);
    QCOMPARE(m_model->highlightsCount(1), 0);
    QCOMPARE(m_model->highlightsCountWithChildren(3), 4);
    QVERIFY(changed.count() >= 1);
    // A reload announces its rows with a single dataChanged, however many counts changed.
    QCOMPARE(dataChanged.count(), changed.count());
    // Indexed by motif id - 1, not by row, so the check does not depend on the row order. Counts
    // 0, 2 and 4 give 0.7, 1.1 and 1.5.
    const QList<double> scales{0.7, 1.1, 1.5};
    for (int row = 0; row < 3; ++row) {
        const int id = m_model->get(row).getId();
        QCOMPARE(m_model->data(m_model->index(row), MotifModel::SCALE_ROLE()).toDouble(),
                 scales.at(id - 1));
    }
}

void TestMotifCounts::batchHoldsCountsUntilItsEnd()
{
    BatchOperationManager *batches = TPJFile::instance()->operationManager();
    QSignalSpy changed(m_model, &MotifModel::highlightsChanged);
    // A batch of another answer than the coding's holds the counts back too.
    batches->beginHighlightsBatchUpdate({2, 1});
    QVERIFY(saveCodings({1}));
    // Gives a reload that was wrongly queued the chance to run; without this turn the unchanged
    // count would prove little. Reading the count during the batch does not force a reload either.
    QCoreApplication::processEvents();
    QCOMPARE(m_model->highlightsCount(1), 0);
    QCOMPARE(changed.count(), 0);

    // Takes the same pair as the begin call. Ending the batch just queues the reload, so the
    // signal count is still 0 right after it.
    batches->endHighlightsBatchUpdate({2, 1});
    QCOMPARE(changed.count(), 0);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(m_model->highlightsCount(1), 1);
    QTest::qWait(50);
    QCOMPARE(changed.count(), 1);

    // A read before the event loop has run the queued reload runs it itself.
    emit TPJFile::instance()->motifUpdated(1);
    QCOMPARE(m_model->highlightsCount(1), 1);
    QCOMPARE(changed.count(), 2);
    // The queued call still comes due here, but the read has already done its work, so no third
    // signal follows.
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 2);
}

// The scale grows linearly from 0.7 at count 0 to 1.5 at the highest count: 0.7 + 0.8 * count /
// highest. With a highest count of 0 or 1 it stays at 0.7 for each motif.
void TestMotifCounts::scales_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<double>>("scales");
    QTest::addRow("0, 2, 4") << QList<int>{1, 2, 3} << QList<int>{0, 2, 4} << QList<int>{0, 2, 4}
                             << QList<double>{0.7, 1.1, 1.5};
    QTest::addRow("all 0 or 1") << QList<int>{1, 2, 3} << QList<int>{0, 1, 1} << QList<int>{0, 1, 1}
                                << QList<double>{0.7, 0.7, 0.7};
    QTest::addRow("no row reads 0") << QList<int>{1, 3} << QList<int>{3, 6} << QList<int>{3, 0, 6}
                                    << QList<double>{1.1, 0.7, 1.5};
    // The 4 replaces the 9 before the highest count is taken: motif 1 gets 0.7 + 0.8 * 1 / 4 =
    // 0.9.
    QTest::addRow("later row wins") << QList<int>{1, 2, 3, 2} << QList<int>{1, 9, 2, 4}
                                    << QList<int>{1, 4, 2} << QList<double>{0.9, 1.5, 1.1};
    // The 50 of key 99 stays out of the highest count too, otherwise motif 1 with its 2 would not
    // reach 1.5.
    QTest::addRow("unknown key ignored") << QList<int>{1, 99} << QList<int>{2, 50}
                                         << QList<int>{2, 0, 0} << QList<double>{1.5, 0.7, 0.7};
    QTest::addRow("no rows") << QList<int>{} << QList<int>{} << QList<int>{0, 0, 0}
                             << QList<double>{0.7, 0.7, 0.7};
}

void TestMotifCounts::scales()
{
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, counts);
    QFETCH(QList<double>, scales);
    // Lets a reload left over from an earlier test run first; it could otherwise add a signal or
    // replace the rows installed below.
    QCoreApplication::processEvents();
    QList<CountRow> rows;
    for (int i = 0; i < keys.size(); ++i)
        rows.append(CountRow(keys.at(i), values.at(i), values.at(i)));
    QSignalSpy changed(m_model, &MotifModel::highlightsChanged);
    m_model->countsList().setRows(rows);
    // setRows signals before it returns, so no wait is needed here.
    QCOMPARE(changed.count(), 1);
    for (int row = 0; row < 3; ++row) {
        const int id = m_model->get(row).getId();
        QCOMPARE(m_model->data(m_model->index(row), MotifModel::HIGHLIGHTS_COUNT_ROLE()).toInt(),
                 counts.at(id - 1));
        QCOMPARE(m_model->highlightsCount(id), counts.at(id - 1));
        QVERIFY(
            qFuzzyCompare(m_model->data(m_model->index(row), MotifModel::SCALE_ROLE()).toDouble(),
                          scales.at(id - 1)));
    }
}

TESSARO_TEST_GUILESS_MAIN(TestMotifCounts)
#include "tst_motifcounts.moc"
