// The motif overlap model against the real local service on a project seeded with chosen
// overlaps: counts, factors and ring angles, the order by count, the silence of an unchanged
// update and the update after a pushed coding.

#include "dataaccess.h"
#include "highlight.h"
#include "motifmodel.h"
#include "motifoverlapmodel.h"
#include "motifsession_p.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int IdRole = static_cast<int>(MotifField::motifId);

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
    m_motifs = TPJFile::instance()->getMotifModel();
    QList<Motif> motifs;
    for (int id = 1; id <= 8; ++id)
        motifs.append(seededMotif(id, -1, QColor(Qt::darkMagenta)));
    QVERIFY(seedProject(motifs, overlapCodings()));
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
    QCOMPARE(motifIdsOfRows(*m_model), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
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

    QCOMPARE(motifIdsOfRows(*m_model), (QList<int>{2, 3, 4, 1, 5, 6, 7, 8}));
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
    QCOMPARE(motifIdsOfRows(*m_model), (QList<int>{2, 3, 4, 1, 5, 6, 7, 8}));
    // From the sorted order back to all zeros: the rows return to the motif model's order.
    m_model->setMotifId(5);
    QCOMPARE(motifIdsOfRows(*m_model), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Motif 4 as the centre: its codings [0, 100) and [39, 40) of source 1 meet 1 twice, 2 five
    // times and 3 four times; the motifs without overlap, the centre among them, in model order.
    m_model->setMotifId(4);
    QCOMPARE(roleOf(*m_model, 1, MotifOverlapModel::OverlapsRole).toInt(), 2);
    QCOMPARE(roleOf(*m_model, 2, MotifOverlapModel::OverlapsRole).toInt(), 5);
    QCOMPARE(roleOf(*m_model, 3, MotifOverlapModel::OverlapsRole).toInt(), 4);
    QCOMPARE(motifIdsOfRows(*m_model), (QList<int>{2, 3, 1, 4, 5, 6, 7, 8}));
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

    TPJFile::instance()->saveHighlight(seededCoding(20, 6, 1, 38, 4));
    QTRY_COMPARE_WITH_TIMEOUT(computed.count(), 1, 10000);
    QCOMPARE(roleOf(*m_model, 6, MotifOverlapModel::OverlapsRole).toInt(), 1);
    QCOMPARE(motifIdsOfRows(*m_model), (QList<int>{2, 3, 4, 6, 1, 5, 7, 8}));
    QCOMPARE(roleOf(*m_model, 6, MotifOverlapModel::OverlapFactorRole).toDouble(), 0.25);
}

TESSARO_TEST_GUILESS_MAIN(TestOverlap)
#include "tst_overlap.moc"
