// The motif overlap model against the real local service on a project seeded with chosen
// overlaps: counts, factors and ring angles, the order by count, the silence of an unchanged
// update and the update after a pushed coding.

#include "dataaccess.h"
#include "highlight.h"
#include "motifmodel.h"
#include "motifoverlapmodel.h"
#include "motifsession_p.h"
#include "tpjfile.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int IdRole = static_cast<int>(MotifField::motifId);

Motif motif(int id)
{
    return Motif(id, -1, QColor(Qt::darkMagenta), QStringLiteral("m%1").arg(id), QString(),
                 QDateTime(QDate(2024, 5, 1), QTime(12, 0)), QStringLiteral("ann"), 10, 20);
}

Highlight coding(int id, int motifId, int sourceId, int start, int length)
{
    return Highlight(id, motifId, sourceId, 1, QColor(Qt::blue), start, length, start + length,
                     QStringLiteral("ann"), QDateTime(QDate(2024, 5, 1), QTime(12, 0)), 0, 0, 0,
                     false);
}

// Motif 1 codes [0, 40) of source 1. Motif 2 meets it with four codings, motifs 3 and 4 with
// two each (one of 3's touches it only at 40 and does not count, one of 4's lies in the other
// source); motifs 5 to 8 have no coding.
QList<Highlight> codings()
{
    return {coding(1, 1, 1, 0, 40),  coding(2, 2, 1, 0, 5),   coding(3, 2, 1, 10, 5),
            coding(4, 2, 1, 20, 5),  coding(5, 2, 1, 30, 15), coding(6, 3, 1, 2, 4),
            coding(7, 3, 1, 35, 10), coding(8, 3, 1, 40, 5),  coding(9, 4, 1, 0, 100),
            coding(10, 4, 1, 39, 1), coding(11, 4, 2, 0, 40)};
}

QList<int> rowIds(const QAbstractItemModel &model)
{
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(IdRole).toInt());
    return ids;
}

QVariant roleOf(const QAbstractItemModel &model, int motifId, int role)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data(IdRole).toInt() == motifId)
            return model.index(row, 0).data(role);
    }
    return QVariant();
}

} // namespace

class TestOverlap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void countsFactorsAndAngles();
    void noOverlaps();
    void tiesKeepModelOrder();
    void unchangedUpdateIsSilent();
    void pushedCodingUpdatesCounts();

private:
    QTemporaryDir m_dir;
    MotifModel *m_motifs = nullptr;
    std::unique_ptr<MotifOverlapModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestOverlap::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(openMotiflessProject(m_dir.filePath(QStringLiteral("overlap.tpj"))));
    TPJFile *session = TPJFile::instance();
    m_motifs = session->getMotifModel();
    DataHelper &helper = session->dataHelper();
    for (int id = 1; id <= 8; ++id)
        QVERIFY(helper.save(motif(id)));
    QSignalSpy pushes(session, &TPJFile::highlightSaved);
    for (const Highlight &highlight : codings())
        QVERIFY(helper.saveAsync(highlight));
    QTRY_COMPARE_WITH_TIMEOUT(pushes.count(), codings().size(), 10000);
    m_motifs->setData(helper.findAll<Motif>());
    QCOMPARE(m_motifs->rowCount(), 8);
    QTRY_COMPARE(m_motifs->highlightsCount(2), 4);
}

void TestOverlap::cleanupTestCase()
{
    closeProject();
}

void TestOverlap::init()
{
    m_model = std::make_unique<MotifOverlapModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(m_model->motifId(), -1);
    QCOMPARE(m_model->rowCount(), 8);
    QCOMPARE(rowIds(*m_model), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

void TestOverlap::cleanup()
{
    m_tester.reset();
    m_model.reset();
}

void TestOverlap::countsFactorsAndAngles()
{
    QSignalSpy computed(m_model.get(), &MotifOverlapModel::newAsyncResultComputed);
    QSignalSpy dataChanged(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy layout(m_model.get(), &QAbstractItemModel::layoutChanged);
    m_model->setMotifId(1);
    QCOMPARE(computed.count(), 1);
    QCOMPARE(dataChanged.count(), 1);
    QCOMPARE(dataChanged.at(0).at(0).toModelIndex().row(), 0);
    QCOMPARE(dataChanged.at(0).at(1).toModelIndex().row(), 7);
    QCOMPARE(dataChanged.at(0).at(2).value<QVector<int>>(),
             (QVector<int>{MotifOverlapModel::OverlapsRole, MotifOverlapModel::OverlapFactorRole}));
    QCOMPARE(layout.count(), 1);

    QCOMPARE(rowIds(*m_model), (QList<int>{2, 3, 4, 1, 5, 6, 7, 8}));
    const QList<int> counts{4, 2, 2, 0, 0, 0, 0, 0};
    const QList<double> factors{1.0, 0.5, 0.5, 0, 0, 0, 0, 0};
    for (int row = 0; row < 8; ++row) {
        QCOMPARE(m_model->index(row, 0).data(MotifOverlapModel::OverlapsRole).toInt(),
                 counts.at(row));
        QCOMPARE(m_model->index(row, 0).data(MotifOverlapModel::OverlapFactorRole).toDouble(),
                 factors.at(row));
    }
    QCOMPARE(m_model->get(0).value(QStringLiteral("overlapFactor")).toDouble(), 1.0);
    QCOMPARE(m_model->getAngleForOverlap(4), 30);
    QCOMPARE(m_model->getAngleForOverlap(2), 180);
    // Four other motifs without overlap share the outer ring; no motif has 3.
    QCOMPARE(m_model->getAngleForOverlap(0), 90);
    QCOMPARE(m_model->getAngleForOverlap(3), 30);
    QCOMPARE(m_model->getMotifIds(true), (QList<int>{2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(m_model->getMotifIds(false), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    // The same id again asks nothing and announces nothing.
    m_model->setMotifId(1);
    QCOMPARE(computed.count(), 1);
    QCOMPARE(dataChanged.count(), 1);
}

void TestOverlap::noOverlaps()
{
    QSignalSpy computed(m_model.get(), &MotifOverlapModel::newAsyncResultComputed);
    m_model->setMotifId(5);
    // Seven zeros differ from the empty map: stored and announced.
    QCOMPARE(computed.count(), 1);
    for (int row = 0; row < 8; ++row) {
        const QVariant factor = m_model->index(row, 0).data(MotifOverlapModel::OverlapFactorRole);
        QCOMPARE(factor.userType(), int(QMetaType::Int));
        QCOMPARE(factor.toInt(), 0);
        QCOMPARE(m_model->index(row, 0).data(MotifOverlapModel::OverlapsRole).toInt(), 0);
    }
    QCOMPARE(m_model->getAngleForOverlap(0), 51);
    QCOMPARE(m_model->getAngleForOverlap(1), 30);
}

void TestOverlap::tiesKeepModelOrder()
{
    m_model->setMotifId(1);
    QCOMPARE(rowIds(*m_model), (QList<int>{2, 3, 4, 1, 5, 6, 7, 8}));
    // From the sorted order back to all zeros: the rows return to the motif model's order.
    m_model->setMotifId(5);
    QCOMPARE(rowIds(*m_model), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Motif 4 as the centre: its codings [0, 100) and [39, 40) of source 1 meet 1 twice, 2 five
    // times and 3 four times; the motifs without overlap, the centre among them, in model order.
    m_model->setMotifId(4);
    QCOMPARE(roleOf(*m_model, 1, MotifOverlapModel::OverlapsRole).toInt(), 2);
    QCOMPARE(roleOf(*m_model, 2, MotifOverlapModel::OverlapsRole).toInt(), 5);
    QCOMPARE(roleOf(*m_model, 3, MotifOverlapModel::OverlapsRole).toInt(), 4);
    QCOMPARE(rowIds(*m_model), (QList<int>{2, 3, 1, 4, 5, 6, 7, 8}));
}

void TestOverlap::unchangedUpdateIsSilent()
{
    m_model->setMotifId(1);
    QSignalSpy computed(m_model.get(), &MotifOverlapModel::newAsyncResultComputed);
    QSignalSpy dataChanged(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy layout(m_model.get(), &QAbstractItemModel::layoutChanged);
    m_model->updateOverlaps();
    QCOMPARE(computed.count(), 0);
    QCOMPARE(dataChanged.count(), 0);
    QCOMPARE(layout.count(), 0);
    // A counts reload of the motif model without a coding change: the proxy passes the count
    // roles on, and its own roles stay silent.
    QSignalSpy countsChanged(m_motifs, &MotifModel::highlightsChanged);
    m_motifs->reloadHighlightsNumbers();
    QTRY_COMPARE(countsChanged.count(), 1);
    QCOMPARE(computed.count(), 0);
    QCOMPARE(layout.count(), 0);
    for (const QList<QVariant> &signal : qAsConst(dataChanged))
        QVERIFY(!signal.at(2).value<QVector<int>>().contains(MotifOverlapModel::OverlapsRole));
}

void TestOverlap::pushedCodingUpdatesCounts()
{
    m_model->setMotifId(1);
    QSignalSpy computed(m_model.get(), &MotifOverlapModel::newAsyncResultComputed);
    QCOMPARE(roleOf(*m_model, 6, MotifOverlapModel::OverlapsRole).toInt(), 0);

    TPJFile::instance()->saveHighlight(coding(20, 6, 1, 38, 4));
    QTRY_COMPARE_WITH_TIMEOUT(computed.count(), 1, 10000);
    QCOMPARE(roleOf(*m_model, 6, MotifOverlapModel::OverlapsRole).toInt(), 1);
    QCOMPARE(rowIds(*m_model), (QList<int>{2, 3, 4, 6, 1, 5, 7, 8}));
    QCOMPARE(roleOf(*m_model, 6, MotifOverlapModel::OverlapFactorRole).toDouble(), 0.25);
}

QTEST_GUILESS_MAIN(TestOverlap)
#include "tst_overlap.moc"
