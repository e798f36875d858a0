// The session's coding, memo and source pushes: which ones the batch registry holds back, and the
// sets that a batch push carries.

#include "batchoperationmanager.h"
#include "tpjfile.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Guard = std::function<void(BatchOperationManager *, bool)>;

QJsonObject answerObject(int id)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("sourceId"), 3},
                       {QStringLiteral("questionId"), 1},
                       {QStringLiteral("motifId"), 2}};
}

} // namespace

Q_DECLARE_METATYPE(Guard)

class TestSessionCodings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void gating_data();
    void gating();
    void batchSets();
};

void TestSessionCodings::initTestCase()
{
    TPJFile::instance()->init();
}

void TestSessionCodings::gating_data()
{
    using Pair = BatchOperationManager::Pair;
    QTest::addColumn<Guard>("guard");
    QTest::addColumn<bool>("codingRemoval");
    QTest::addColumn<bool>("memos");
    QTest::addColumn<bool>("source");
    QTest::addRow("answer edit") << Guard([](BatchOperationManager *m, bool on) {
        on ? m->beginEditAnswer(Pair(3, 1)) : m->endEditAnswer(Pair(3, 1));
    }) << false << false << true;
    QTest::addRow("highlight batch") << Guard([](BatchOperationManager *m, bool on) {
        on ? m->beginHighlightsBatchUpdate(Pair(3, 1)) : m->endHighlightsBatchUpdate(Pair(3, 1));
    }) << false << false << true;
    QTest::addRow("motif batch") << Guard([](BatchOperationManager *m, bool on) {
        on ? m->beginMotifsBatchUpdate() : m->endMotifsBatchUpdate();
    }) << false << false << true;
    QTest::addRow("other question") << Guard([](BatchOperationManager *m, bool on) {
        on ? m->beginEditAnswer(Pair(3, 2)) : m->endEditAnswer(Pair(3, 2));
    }) << true << true << true;
    QTest::addRow("sources batch") << Guard([](BatchOperationManager *m, bool on) {
        on ? m->beginSourcesBatchUpdate() : m->endSourcesBatchUpdate();
    }) << true << true << false;
    QTest::addRow("metadata batch") << Guard([](BatchOperationManager *m, bool on) {
        on ? m->beginMetadataBatchUpdate() : m->endMetadataBatchUpdate();
    }) << true << true << true;
}

void TestSessionCodings::gating()
{
    QFETCH(Guard, guard);
    QFETCH(bool, codingRemoval);
    QFETCH(bool, memos);
    QFETCH(bool, source);
    TPJFile *session = TPJFile::instance();
    QSignalSpy saved(session, &TPJFile::highlightSaved);
    QSignalSpy removed(session, &TPJFile::highlightDeleted);
    QSignalSpy memoSaved(session, &TPJFile::memoSaved);
    QSignalSpy memoDeleted(session, &TPJFile::memoDeleted);
    QSignalSpy sourceAdded(session, &TPJFile::newSourceAdded);
    guard(session->operationManager(), true);
    session->onHighlightSaved(answerObject(7));
    session->onHighlightDeleted(answerObject(7));
    session->onMemoSaved(answerObject(8));
    session->onMemoDeleted(answerObject(8));
    session->onSourceSaved(QJsonObject{{QStringLiteral("id"), 3},
                                       {QStringLiteral("title"), QStringLiteral("T")},
                                       {QStringLiteral("icon"), QString()},
                                       {QStringLiteral("author"), QStringLiteral("me")},
                                       {QStringLiteral("timestamp"), QString()}});
    guard(session->operationManager(), false);
    // A saved coding is never held back; its listeners check for themselves.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(removed.count(), codingRemoval ? 1 : 0);
    QCOMPARE(memoSaved.count(), memos ? 1 : 0);
    QCOMPARE(memoDeleted.count(), memos ? 1 : 0);
    QCOMPARE(sourceAdded.count(), source ? 1 : 0);
    QCOMPARE(session->getSourceModel()->rowCount(), source ? 1 : 0);
    QSignalSpy sourceRemoved(session, &TPJFile::sourceDeleted);
    session->onSourceDeleted(QJsonObject{{QStringLiteral("id"), 3}});
    QCOMPARE(sourceRemoved.count(), 1);
    QCOMPARE(session->getSourceModel()->rowCount(), 0);
}

void TestSessionCodings::batchSets()
{
    TPJFile *session = TPJFile::instance();
    QSignalSpy batch(session, &TPJFile::batchHighlightSaved);
    session->onBatchHighlightsSaved(QJsonObject{{QStringLiteral("sourceIds"), QJsonArray{3, 3, 5}}});
    QCOMPARE(batch.count(), 1);
    QCOMPARE(batch.at(0).at(0).value<QSet<int>>(), QSet<int>({3, 5}));
    QCOMPARE(batch.at(0).at(1).value<QSet<int>>(), QSet<int>());
}

QTEST_MAIN(TestSessionCodings)
#include "tst_sessioncodings.moc"
