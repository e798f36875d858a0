// The motif hierarchy model against the real local service on a seeded project: the depth-first
// rows with their levels, the immediate take-in of a new child, the coalesced rebuild after a
// burst of removals and the silence of a rebuild that changes nothing.

#include "motifhierarchymodel.h"
#include "motifmodel.h"
#include "motifsession_p.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

Motif motif(int id, int parentId)
{
    return Motif(id, parentId, QColor(Qt::darkCyan), QStringLiteral("m%1").arg(id), QString(),
                 QDateTime(QDate(2024, 5, 1), QTime(12, 0)), QStringLiteral("ann"), 10, 20);
}

// A (1) with children B (2) and C (3) in that model order, D (4) under B, and behind them the
// leaf L (5) and the motif E (6) with child F (7). C is stored after F, so model order is not
// id order.
QList<Motif> tree()
{
    return {motif(1, -1), motif(2, 1), motif(4, 2), motif(5, -1),
            motif(6, -1), motif(7, 6), motif(3, 1)};
}

QList<int> rowLevels(const QAbstractItemModel &model)
{
    QList<int> levels;
    for (int row = 0; row < model.rowCount(); ++row)
        levels.append(model.index(row, 0).data(MotifHierarchyModel::LevelRole).toInt());
    return levels;
}

} // namespace

class TestHierarchy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void depthFirstLevels_data();
    void depthFirstLevels();
    void newChildShownAtOnce();
    void burstOfRemovalsRebuildsOnce();
    void unchangedRebuildIsSilent();
    void movedMotifSortedAgain();

private:
    QTemporaryDir m_dir;
    MotifModel *m_motifs = nullptr;
    QList<Motif> m_stored;
    std::unique_ptr<MotifHierarchyModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestHierarchy::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(openMotiflessProject(m_dir.filePath(QStringLiteral("hierarchy.tpj"))));
    m_motifs = TPJFile::instance()->getMotifModel();
    m_stored = storeMotifs(tree());
    QCOMPARE(m_stored.size(), tree().size());
}

void TestHierarchy::cleanupTestCase()
{
    closeProject();
}

void TestHierarchy::init()
{
    // The stored motifs in the order of tree(), whatever order the service lists them in.
    QList<Motif> ordered;
    for (const Motif &wanted : tree()) {
        for (const Motif &stored : qAsConst(m_stored)) {
            if (stored.getId() == wanted.getId())
                ordered.append(stored);
        }
    }
    m_motifs->clear();
    m_motifs->setData(ordered);
    QCoreApplication::processEvents();
    m_model = std::make_unique<MotifHierarchyModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(m_model->motifId(), -1);
    QCOMPARE(m_model->rowCount(), 0);
}

void TestHierarchy::cleanup()
{
    m_tester.reset();
    m_model.reset();
}

void TestHierarchy::depthFirstLevels_data()
{
    QTest::addColumn<int>("motifId");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<int>>("levels");
    QTest::addRow("leaf") << 5 << QList<int>{5} << QList<int>{0};
    QTest::addRow("children and a grandchild")
        << 1 << QList<int>{1, 2, 4, 3} << QList<int>{0, 1, 2, 1};
    QTest::addRow("a child as the shown motif") << 2 << QList<int>{2, 4} << QList<int>{0, 1};
    QTest::addRow("unknown motif") << 99 << QList<int>{} << QList<int>{};
}

void TestHierarchy::depthFirstLevels()
{
    QFETCH(int, motifId);
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, levels);
    QSignalSpy idChanged(m_model.get(), &MotifHierarchyModel::motifIdChanged);
    QSignalSpy idsChanged(m_model.get(), &MotifHierarchyModel::motifIdsChanged);
    QSignalSpy added(m_model.get(), &MotifHierarchyModel::motifAdded);

    m_model->setMotifId(motifId);
    QCOMPARE(idChanged.count(), 1);
    QCOMPARE(idsChanged.count(), 1);
    QCOMPARE(added.count(), 0);
    QCOMPARE(motifIdsOfRows(*m_model), ids);
    QCOMPARE(rowLevels(*m_model), levels);
    QCOMPARE(m_model->motifIds(), ids);
    QCOMPARE(m_model->roleNames().value(MotifHierarchyModel::LevelRole), QByteArray("level"));
    if (!ids.isEmpty())
        QCOMPARE(m_model->get(0).value(QStringLiteral("level")).toInt(), 0);

    m_model->setMotifId(motifId);
    QCOMPARE(idChanged.count(), 1);
    QCOMPARE(idsChanged.count(), 1);
}

void TestHierarchy::newChildShownAtOnce()
{
    m_model->setMotifId(1);
    QSignalSpy idsChanged(m_model.get(), &MotifHierarchyModel::motifIdsChanged);
    QSignalSpy added(m_model.get(), &MotifHierarchyModel::motifAdded);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    TPJFile *session = TPJFile::instance();

    session->saveMotif(motif(8, 3));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toInt(), 8);
    QCOMPARE(idsChanged.count(), 1);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(motifIdsOfRows(*m_model), (QList<int>{1, 2, 4, 3, 8}));
    QCOMPARE(rowLevels(*m_model), (QList<int>{0, 1, 2, 1, 2}));

    // A new motif elsewhere changes nothing.
    session->saveMotif(motif(9, 6));
    QCOMPARE(added.count(), 1);
    QCOMPARE(idsChanged.count(), 1);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(motifIdsOfRows(*m_model), (QList<int>{1, 2, 4, 3, 8}));

    // The delayed rebuild that the insertion started finds the same ids: no signal. The saved
    // motifs' pushes come back meanwhile and change nothing either.
    QTest::qWait(900);
    QCOMPARE(added.count(), 1);
    QCOMPARE(idsChanged.count(), 1);
    QCOMPARE(inserted.count(), 1);

    session->deleteMotif(motif(8, 3));
    session->deleteMotif(motif(9, 6));
    QTRY_VERIFY(m_motifs->findIndexOfItemWithId(8) < 0 && m_motifs->findIndexOfItemWithId(9) < 0);
}

void TestHierarchy::burstOfRemovalsRebuildsOnce()
{
    m_model->setMotifId(1);
    QSignalSpy idsChanged(m_model.get(), &MotifHierarchyModel::motifIdsChanged);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);

    // Two removals as the session's push handler applies them: each row goes at once.
    m_motifs->deleteModel(4);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(motifIdsOfRows(*m_model), (QList<int>{1, 2, 3}));
    QTest::qWait(200);
    m_motifs->deleteModel(3);
    QElapsedTimer sinceLast;
    sinceLast.start();
    QCOMPARE(removed.count(), 2);
    QCOMPARE(motifIdsOfRows(*m_model), (QList<int>{1, 2}));
    QCOMPARE(idsChanged.count(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(idsChanged.count(), 1, 10000);
    QVERIFY2(sinceLast.elapsed() >= 450, qPrintable(QString::number(sinceLast.elapsed())));
    QTest::qWait(700);
    QCOMPARE(idsChanged.count(), 1);
    QCOMPARE(rowLevels(*m_model), (QList<int>{0, 1}));
}

void TestHierarchy::unchangedRebuildIsSilent()
{
    m_model->setMotifId(1);
    QSignalSpy idsChanged(m_model.get(), &MotifHierarchyModel::motifIdsChanged);
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy dataChanged(m_model.get(), &QAbstractItemModel::dataChanged);

    m_model->reloadMotifs();
    QCOMPARE(idsChanged.count(), 0);
    QCOMPARE(motifIdsOfRows(*m_model), (QList<int>{1, 2, 4, 3}));

    // A has-children change starts the delayed rebuild, which finds the same ids.
    m_motifs->onBatchUpdateFinished();
    QVERIFY(dataChanged.count() >= 1);
    QTest::qWait(900);
    QCOMPARE(idsChanged.count(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(motifIdsOfRows(*m_model), (QList<int>{1, 2, 4, 3}));

    // The shown motif removed: no rows, and the ids announced.
    m_motifs->deleteModel(5);
    m_motifs->deleteModel(1);
    QCOMPARE(m_model->rowCount(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(idsChanged.count(), 1, 10000);
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->motifIds(), QList<int>());
}

void TestHierarchy::movedMotifSortedAgain()
{
    m_model->setMotifId(1);
    QSignalSpy idsChanged(m_model.get(), &MotifHierarchyModel::motifIdsChanged);
    // D moves from B to C: it stays shown, and its row moves behind C after the rebuild.
    Motif moved = m_motifs->findItemWithId(4);
    moved.setParentMotifId(3);
    m_motifs->addOrUpdateModel(moved);
    QTRY_COMPARE_WITH_TIMEOUT(idsChanged.count(), 1, 10000);
    QCOMPARE(motifIdsOfRows(*m_model), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(rowLevels(*m_model), (QList<int>{0, 1, 1, 2}));
}

TESSARO_TEST_GUILESS_MAIN(TestHierarchy)
#include "tst_hierarchy.moc"
