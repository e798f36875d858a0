// The source model's coding statistics against the real local service: the percentages of a
// source and of the project, the 50 ms update that a burst of coding pushes shares, the batches
// that hold it back, the reload at the end of a source import and the reset on close.

#include "batchoperationmanager.h"
#include "motifmodel.h"
#include "sourcefixture_p.h"
#include "testprogram.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>

Q_DECLARE_METATYPE(QList<SeedSource>)
Q_DECLARE_METATYPE(QList<SeedCoding>)

namespace {

const QVector<int> statsRoles()
{
    return {SourceModel::GLOBAL_PERCENTAGE_CODED_ROLE(),
            SourceModel::SOURCE_PERCENTAGE_CODED_ROLE()};
}

// The number of dataChanged notices that carry exactly the two statistics roles.
int statsNotices(const QSignalSpy &spy)
{
    int notices = 0;
    for (const QList<QVariant> &args : spy) {
        if (args.at(2).value<QVector<int>>() == statsRoles())
            ++notices;
    }
    return notices;
}

} // namespace

class TestSourceStats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void percentages_data();
    void percentages();
    void burstSharesOneUpdate();
    void codingOfAnotherSourceSchedulesNothing();
    void batchesHoldTheUpdate();
    void sourcesBatchReloadsAtItsEnd();
    void changedSourceIsAnnounced();
    void closeResetsTheStatistics();

private:
    // Opens a project of two sources (answers of 200 characters) without codings.
    void openTwoSources();
    // Saves codings through the session's connection and waits for their pushes.
    bool pushCodings(const QList<SeedCoding> &codings);

    SourceProject m_project;
    SourceModel *m_model = nullptr;
};

void TestSourceStats::initTestCase()
{
    qRegisterMetaType<Source>();
    TPJFile::instance()->init();
    m_model = TPJFile::instance()->getSourceModel();
    QVERIFY(m_model);
    QCOMPARE(SourceModel::GLOBAL_PERCENTAGE_CODED_ROLE(), 262);
    QCOMPARE(SourceModel::SOURCE_PERCENTAGE_CODED_ROLE(), 263);
    const QHash<int, QByteArray> names = m_model->roleNames();
    QCOMPARE(names.value(262), QByteArray("globalPercentageCoded"));
    QCOMPARE(names.value(263), QByteArray("sourcePercentageCoded"));
    QCOMPARE(names.value(258), QByteArray("title"));
}

void TestSourceStats::cleanup()
{
    m_project.close();
}

void TestSourceStats::openTwoSources()
{
    QVERIFY(m_project.open({{1, QStringLiteral("One"), QStringLiteral("ann"), 200},
                            {2, QStringLiteral("Two"), QStringLiteral("bob"), 200}},
                           {}));
    QCOMPARE(m_model->rowCount(), 2);
}

bool TestSourceStats::pushCodings(const QList<SeedCoding> &codings)
{
    TPJFile *session = TPJFile::instance();
    QSignalSpy pushes(session, &TPJFile::highlightSaved);
    for (const SeedCoding &coding : codings) {
        if (!session->dataHelper().saveAsync(seedCoding(m_project.nextCodingId(), coding)))
            return false;
    }
    return QTest::qWaitFor([&] { return pushes.count() >= codings.size(); });
}

void TestSourceStats::percentages_data()
{
    QTest::addColumn<QList<SeedSource>>("sources");
    QTest::addColumn<QList<SeedCoding>>("codings");
    QTest::addColumn<QList<int>>("rowPercentages");
    QTest::addColumn<int>("global");

    const QString a = QStringLiteral("ann");
    QTest::addRow("50 of 200") << QList<SeedSource>{{1, "A", a, 200}}
                               << QList<SeedCoding>{{1, 0, 50}} << QList<int>{25} << 25;
    QTest::addRow("51 of 200 truncates") << QList<SeedSource>{{1, "A", a, 200}}
                                         << QList<SeedCoding>{{1, 10, 51}} << QList<int>{25} << 25;
    QTest::addRow("100 and 300 with 50 and 0")
        << QList<SeedSource>{{1, "A", a, 100}, {2, "B", a, 300}} << QList<SeedCoding>{{1, 0, 50}}
        << QList<int>{50, 0} << 12;
    QTest::addRow("overlapping codings count once")
        << QList<SeedSource>{{1, "A", a, 100}} << QList<SeedCoding>{{1, 0, 30}, {1, 20, 30}}
        << QList<int>{50} << 50;
    QTest::addRow("unlisted source shows 0")
        << QList<SeedSource>{{1, "A", a, 100}, {2, "B", a, 100}} << QList<SeedCoding>{{2, 0, 100}}
        << QList<int>{0, 100} << 50;
    // A coding counts only characters that its answer's text has.
    QTest::addRow("coding past the end counts to the end")
        << QList<SeedSource>{{1, "A", a, 100}, {2, "B", a, 100}}
        << QList<SeedCoding>{{1, 70, 50}, {2, 0, 10}} << QList<int>{30, 10} << 20;
    QTest::addRow("coding wholly past the end counts nothing")
        << QList<SeedSource>{{1, "A", a, 100}} << QList<SeedCoding>{{1, 150, 20}, {1, 0, 10}}
        << QList<int>{10} << 10;
    QTest::addRow("total length 0")
        << QList<SeedSource>{{1, "A", a, 0}} << QList<SeedCoding>{{1, 0, 10}} << QList<int>{0} << 0;
    QTest::addRow("no answers") << QList<SeedSource>{{1, "A", a, -1}} << QList<SeedCoding>{}
                                << QList<int>{0} << 0;
}

void TestSourceStats::percentages()
{
    QFETCH(QList<SeedSource>, sources);
    QFETCH(QList<SeedCoding>, codings);
    QFETCH(QList<int>, rowPercentages);
    QFETCH(int, global);

    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(m_project.open(sources, codings));
    QCOMPARE(m_model->rowCount(), sources.size());
    for (int row = 0; row < sources.size(); ++row) {
        QCOMPARE(m_model->data(m_model->index(row), 257).toInt(), sources.at(row).id);
        QCOMPARE(percentageAt(m_model, row, 262), rowPercentages.at(row));
        QCOMPARE(percentageAt(m_model, row, 263), rowPercentages.at(row));
    }
    QCOMPARE(m_model->globalPercentageCoded(), global);
    QCOMPARE(m_model->property("globalPercentageCoded").toInt(), global);
    // Outside the rows and for other roles: nothing.
    QVERIFY(!m_model->data(m_model->index(sources.size()), 263).isValid());
    QVERIFY(!m_model->data(m_model->index(0), 264).isValid());
}

void TestSourceStats::burstSharesOneUpdate()
{
    openTwoSources();
    // The motif model recounts after the burst at a moment of its own, a trigger of its own:
    // this case follows the coding pushes alone.
    disconnect(TPJFile::instance()->getMotifModel(), nullptr, m_model, nullptr);
    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy dataChanged(m_model, &QAbstractItemModel::dataChanged);
    QSignalSpy global(m_model, &SourceModel::globalPercentageCodedChanged);
    TPJFile *session = TPJFile::instance();
    QElapsedTimer sinceFirst;
    connect(session, &TPJFile::highlightSaved, this, [&] {
        if (!sinceFirst.isValid())
            sinceFirst.start();
    });
    qint64 updateMs = -1;
    connect(m_model, &QAbstractItemModel::dataChanged, this, [&] {
        if (updateMs < 0)
            updateMs = sinceFirst.elapsed();
    });

    // The ten codings are stored in one batch, which the source model does not follow; their
    // ten single pushes then arrive together.
    QList<Highlight> codings;
    for (int i = 0; i < 10; ++i)
        codings.append(seedCoding(m_project.nextCodingId(), {1, i * 10, 10}));
    QSignalSpy batchPushed(session, &TPJFile::batchHighlightSaved);
    QVERIFY(session->dataHelper().batchSaveAsync(codings));
    QVERIFY(batchPushed.wait());
    QCOMPARE(dataChanged.count(), 0);
    QVERIFY(!m_model->isUpdatePending());
    for (const Highlight &coding : qAsConst(codings))
        session->onHighlightSaved(coding.toJsonValue().toObject());
    QVERIFY(m_model->isUpdatePending());
    QTRY_COMPARE(dataChanged.count(), 1);
    QCOMPARE(statsNotices(dataChanged), 1);
    QCOMPARE(dataChanged.at(0).at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(dataChanged.at(0).at(1).value<QModelIndex>().row(), 1);
    // The first push fixes the moment: the single-shot timer never fires early by more than the
    // coarse timer's 5 %.
    QVERIFY2(updateMs >= 47, qPrintable(QString::number(updateMs)));
    QVERIFY(!m_model->isUpdatePending());
    QCOMPARE(percentageAt(m_model, 0, 263), 50);
    QCOMPARE(m_model->globalPercentageCoded(), 25);
    QCOMPARE(global.count(), 1);
    // Nothing follows.
    QTest::qWait(150);
    QCOMPARE(dataChanged.count(), 1);
    QCOMPARE(global.count(), 1);
}

void TestSourceStats::codingOfAnotherSourceSchedulesNothing()
{
    openTwoSources();
    QSignalSpy dataChanged(m_model, &QAbstractItemModel::dataChanged);
    TPJFile *session = TPJFile::instance();
    QJsonObject push = seedCoding(m_project.nextCodingId(), {99, 0, 5}).toJsonValue().toObject();
    session->onHighlightSaved(push);
    session->onHighlightDeleted(push);
    QVERIFY(!m_model->isUpdatePending());
    // A coding of a row does schedule.
    push[QStringLiteral("sourceId")] = 2;
    session->onHighlightDeleted(push);
    QVERIFY(m_model->isUpdatePending());
    QTRY_COMPARE(dataChanged.count(), 1);
}

void TestSourceStats::batchesHoldTheUpdate()
{
    openTwoSources();
    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy dataChanged(m_model, &QAbstractItemModel::dataChanged);
    QSignalSpy global(m_model, &SourceModel::globalPercentageCodedChanged);
    BatchOperationManager *batches = TPJFile::instance()->operationManager();

    // An update scheduled before a motif merge opens its batches finds the model not ready.
    QVERIFY(pushCodings({{2, 0, 100}}));
    QVERIFY(m_model->isUpdatePending());
    batches->beginHighlightsBatchUpdate({2, 1});
    batches->beginMotifsBatchUpdate();
    QTRY_VERIFY(!m_model->isUpdatePending());
    QTest::qWait(20);
    QCOMPARE(dataChanged.count(), 0);
    QCOMPARE(global.count(), 0);
    QCOMPARE(percentageAt(m_model, 1, 263), 0);

    // Pushes during the batch schedule nothing.
    QVERIFY(pushCodings({{1, 0, 20}}));
    QVERIFY(!m_model->isUpdatePending());
    // The motif batch closes first (the motif model's reload may schedule an update): the
    // coding batch is still open, so nothing is computed.
    batches->endMotifsBatchUpdate();
    QTRY_VERIFY(!m_model->isUpdatePending());
    QCOMPARE(dataChanged.count(), 0);
    // The end of the coding batch brings the update.
    batches->endHighlightsBatchUpdate({2, 1});
    QVERIFY(m_model->isUpdatePending());
    QTRY_COMPARE(dataChanged.count(), 1);
    QCOMPARE(statsNotices(dataChanged), 1);
    QCOMPARE(percentageAt(m_model, 0, 263), 10);
    QCOMPARE(percentageAt(m_model, 1, 263), 50);
    QCOMPARE(m_model->globalPercentageCoded(), 30);
    QCOMPARE(global.count(), 1);

    // The end of an answer edit schedules as well.
    batches->beginEditAnswer({1, 1});
    batches->endEditAnswer({1, 1});
    QVERIFY(m_model->isUpdatePending());
    QTRY_COMPARE(dataChanged.count(), 2);
    QCOMPARE(global.count(), 1);
}

void TestSourceStats::sourcesBatchReloadsAtItsEnd()
{
    openTwoSources();
    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(m_model, &QAbstractItemModel::rowsInserted);
    BatchOperationManager *batches = TPJFile::instance()->operationManager();
    QVERIFY(m_model->canReload());
    batches->beginSourcesBatchUpdate();
    QVERIFY(!m_model->canReload());
    QVERIFY(TPJFile::instance()->dataHelper().saveAsync(
        Source(3, QStringLiteral("Imported"), QString(), QStringLiteral("ann"), seedTime())));
    m_model->asyncReload();
    QCOMPARE(m_model->rowCount(), 2);
    batches->endSourcesBatchUpdate();
    QVERIFY(m_model->canReload());
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(m_model->data(m_model->index(2), 258).toString(), QStringLiteral("Imported"));
}

void TestSourceStats::changedSourceIsAnnounced()
{
    openTwoSources();
    QSignalSpy announced(m_model, &SourceModel::modelUpdated);
    QSignalSpy dataChanged(m_model, &QAbstractItemModel::dataChanged);
    // Values built from fields count as valid once copied, as pushed values are.
    const Source made(2, QStringLiteral("Renamed"), QString(), QStringLiteral("bob"), seedTime());
    const Source renamed(made);
    m_model->addOrUpdateModel(renamed);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).value<Source>().title(), QStringLiteral("Renamed"));
    QCOMPARE(dataChanged.count(), 1);
    const QVector<int> roles = dataChanged.at(0).at(2).value<QVector<int>>();
    QVERIFY(roles.contains(258));
    QVERIFY(!roles.contains(263));
    // A new source is added, not announced as updated.
    const Source made7(7, QStringLiteral("New"), QString(), QStringLiteral("bob"), seedTime());
    const Source added(made7);
    m_model->addOrUpdateModel(added);
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(announced.count(), 1);
}

void TestSourceStats::closeResetsTheStatistics()
{
    QVERIFY(m_project.open({{1, QStringLiteral("A"), QStringLiteral("ann"), 100}}, {{1, 0, 40}}));
    QCOMPARE(m_model->globalPercentageCoded(), 40);
    QAbstractItemModelTester tester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy global(m_model, &SourceModel::globalPercentageCodedChanged);
    QSignalSpy removed(m_model, &QAbstractItemModel::rowsRemoved);
    m_project.close();
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(m_model->globalPercentageCoded(), 0);
    // Once for the close itself; the emptied answer model may announce its empty state too,
    // which signals again without a change.
    QVERIFY(global.count() >= 1);
}

TESSARO_TEST_GUILESS_MAIN(TestSourceStats)
#include "tst_sourcestats.moc"
