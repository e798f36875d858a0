// The session's coding, memo and source pushes: which ones the batch registry holds back, the
// sets that a batch push carries, and, against the real local service on generated projects,
// every change coming back through its push, the calls that send nothing, and pushes of a closed
// project that must not reach the next one.

#include "batchoperationmanager.h"
#include "connection.h"
#include "testprogram.h"
#include "testproject.h"
#include "tpjfile.h"
#include "websockethandler.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Guard = std::function<void(BatchOperationManager *, bool)>;
using BatchHandler = void (TPJFile::*)(const QJsonObject &);
using BatchSignal = void (TPJFile::*)(const QSet<int> &, const QSet<int> &);

// The payload of a push for one coding or memo: source 3, question 1, motif 2, with only the id
// left open. gating() hands it straight to the session's handlers, so no service is needed there.
// The pair (3, 1) has to stay equal to the pair that the guards in gating_data() begin and end;
// with other ids the "answer edit" and "highlight batch" rows would hold nothing back.
QJsonObject answerObject(int id)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("sourceId"), 3},
                       {QStringLiteral("questionId"), 1},
                       {QStringLiteral("motifId"), 2}};
}

QDateTime stamp()
{
    return QDateTime(QDate(2024, 5, 1), QTime(12, 0));
}

// Builds a coding on question 1 that covers 5 characters from start: coding(3, 2, 1, 10) is coding
// 3 with motif 2 on source 1, from 10 to 15. The length and the end are passed separately and have
// to agree, so a change to the 5 is needed in both places.
Highlight coding(int id, int motifId, int sourceId, int start)
{
    return Highlight(id, motifId, sourceId, 1, QColor(Qt::blue), start, 5, start + 5,
                     QStringLiteral("ann"), stamp(), 0, 0, 0, false);
}

// Memo 1 on the answer of source 2.
Memo note()
{
    // Starts at 3, is 4 long and ends at 7. The source and question are what
    // changesComeBackAsPushes() later looks up with memos(2) and memos(2, 1).
    return Memo(1, 2, 1, QStringLiteral("note"), 3, 4, 7, QStringLiteral("ann"), stamp(), 0, 0);
}

// Two sources with one answer each, four motifs, no codings or memos.
QJsonObject generateSmallProject(const QTemporaryDir &dir, const QString &name)
{
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 2;
    size.motifs = 4;
    // The folder is shared by all tests of the class, so each caller passes a file name of its
    // own.
    return generateTestProject(dir.filePath(name), size);
}

// Opens the project on the session's connection and loads the source model.
bool openOnSession(const QJsonObject &project)
{
    TPJFile *session = TPJFile::instance();
    if (!openTestProject(session->dataHelper(), project))
        return false;
    // Opening through the data helper does not fill the session's source model;
    // pushOfClosedProjectIsDropped() counts on that and expects 0 rows after such an open. Without
    // this load changesComeBackAsPushes() would not start from its 2 rows.
    session->getSourceModel()->setData(session->dataHelper().findAll<Source>());
    return true;
}

} // namespace

// Columns of a test table are stored by meta type, so the types that are not built in are declared
// before addColumn and QFETCH use them. BatchSignal needs no declaration, because batchSets_data()
// turns it into a QMetaMethod first.
Q_DECLARE_METATYPE(Guard)
Q_DECLARE_METATYPE(BatchHandler)
Q_DECLARE_METATYPE(QMetaMethod)

class TestSessionCodings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void gating_data();
    void gating();
    void batchSets_data();
    void batchSets();
    // Qt Test runs the slots in the order of declaration, and they share one session. This test
    // leaves its project open and callsThatSendNothing() starts by requiring an open project, so
    // these two have to stay in this order.
    void changesComeBackAsPushes();
    void callsThatSendNothing();
    void pushOfClosedProjectIsDropped();

private:
    QTemporaryDir m_dir;
};

void TestSessionCodings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TPJFile::instance()->init();
}

void TestSessionCodings::cleanupTestCase()
{
    // Runs while the test object still exists, so the project is closed before m_dir deletes the
    // folder that holds its file.
    TPJFile::instance()->closeAndReset();
}

// Each row names a batch and says which pushes about answer (3, 1) and source 3 get through while
// it runs. The guard begins the batch when called with true and ends it with false. In the "answer
// edit" row, for example, the removal of a coding and both memo pushes are held back, while the
// source push passes.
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
    // The same source but question 2, while the pushes are about question 1. The source alone is
    // no match, so nothing is held back.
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

// Calls the push handlers directly between the begin and the end of the row's batch. The signals
// are raised inside those calls, so the counts can be compared without waiting. They are read
// after the batch has ended, which also shows that ending it does not replay what was held back.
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
    // The batch ends before the first comparison, since a failing QCOMPARE returns at once and
    // would leave the batch running in the shared session for the next row.
    guard(session->operationManager(), false);
    // A saved coding is never held back; its listeners check for themselves.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(removed.count(), codingRemoval ? 1 : 0);
    QCOMPARE(memoSaved.count(), memos ? 1 : 0);
    QCOMPARE(memoDeleted.count(), memos ? 1 : 0);
    QCOMPARE(sourceAdded.count(), source ? 1 : 0);
    // No project is open here, so the model starts empty. A source push that is held back must
    // leave the model alone as well as raise no signal.
    QCOMPARE(session->getSourceModel()->rowCount(), source ? 1 : 0);
    QSignalSpy sourceRemoved(session, &TPJFile::sourceDeleted);
    // Also empties the model for the next row. In the "sources batch" row source 3 was never
    // added, yet its removal is announced all the same.
    session->onSourceDeleted(QJsonObject{{QStringLiteral("id"), 3}});
    QCOMPARE(sourceRemoved.count(), 1);
    QCOMPARE(session->getSourceModel()->rowCount(), 0);
    // A removal of a source that the model does not hold is still announced.
    session->onSourceDeleted(QJsonObject{{QStringLiteral("id"), 4}});
    QCOMPARE(sourceRemoved.count(), 2);
    QCOMPARE(sourceRemoved.at(1).at(0).toInt(), 4);
}

// Pairs each batch handler with the signal it has to raise, the pushed object and the two sets
// expected as the signal's arguments. The pushed arrays may repeat an id: 3, 3, 5 becomes the set
// of 3 and 5.
void TestSessionCodings::batchSets_data()
{
    QTest::addColumn<BatchHandler>("handler");
    QTest::addColumn<QMetaMethod>("signal");
    QTest::addColumn<QJsonObject>("pushed");
    QTest::addColumn<QSet<int>>("sources");
    QTest::addColumn<QSet<int>>("questions");
    // QSignalSpy accepts a QMetaMethod, which lets one test body watch a different signal in each
    // row. The typed parameter also makes sure that the signal carries two sets of int.
    const auto signal = [](BatchSignal batchSignal) { return QMetaMethod::fromSignal(batchSignal); };
    const QString sourceIds = QStringLiteral("sourceIds");
    const QString questionIds = QStringLiteral("questionIds");
    // A missing key gives an empty set.
    QTest::addRow("codings saved, sources 3, 3, 5")
        << &TPJFile::onBatchHighlightsSaved << signal(&TPJFile::batchHighlightSaved)
        << QJsonObject{{sourceIds, QJsonArray{3, 3, 5}}} << QSet<int>{3, 5} << QSet<int>();
    QTest::addRow("codings removed")
        << &TPJFile::onBatchHighlightsDeleted << signal(&TPJFile::batchHighlightDeleted)
        << QJsonObject{{sourceIds, QJsonArray{2}}, {questionIds, QJsonArray{1, 4}}} << QSet<int>{2}
        << QSet<int>{1, 4};
    QTest::addRow("memos saved, questions 1, 1")
        << &TPJFile::onBatchMemosSaved << signal(&TPJFile::batchMemoSaved)
        << QJsonObject{{sourceIds, QJsonArray{6}}, {questionIds, QJsonArray{1, 1}}} << QSet<int>{6}
        << QSet<int>{1};
    // A value that is no number counts as 0.
    QTest::addRow("memos removed, a text among the ids")
        << &TPJFile::onBatchMemosDeleted << signal(&TPJFile::batchMemoDeleted)
        << QJsonObject{{sourceIds, QJsonArray{QStringLiteral("x"), 7}}} << QSet<int>{0, 7}
        << QSet<int>();
}

void TestSessionCodings::batchSets()
{
    QFETCH(BatchHandler, handler);
    QFETCH(QMetaMethod, signal);
    QFETCH(QJsonObject, pushed);
    QFETCH(QSet<int>, sources);
    QFETCH(QSet<int>, questions);
    TPJFile *session = TPJFile::instance();
    // Batch pushes are never held back, whatever batch runs.
    session->operationManager()->beginMotifsBatchUpdate();
    QSignalSpy batch(session, signal);
    (session->*handler)(pushed);
    session->operationManager()->endMotifsBatchUpdate();
    QCOMPARE(batch.count(), 1);
    QCOMPARE(batch.at(0).at(0).value<QSet<int>>(), sources);
    QCOMPARE(batch.at(0).at(1).value<QSet<int>>(), questions);
}

void TestSessionCodings::changesComeBackAsPushes()
{
    TPJFile *session = TPJFile::instance();
    QVERIFY(openOnSession(generateSmallProject(m_dir, QStringLiteral("pushes.tpj"))));
    SourceModel *sources = session->getSourceModel();
    QCOMPARE(sources->rowCount(), 2);

    QSignalSpy sourceAdded(session, &TPJFile::newSourceAdded);
    // The result is -1 although the source does get saved, and it is the same -1 that
    // callsThatSendNothing() gets with no project open. Only the push tells that the change was
    // made.
    QCOMPARE(session->saveSource(
                 Source(7, QStringLiteral("Seventh"), QString(), QStringLiteral("ann"), stamp())),
             -1);
    // wait() succeeds only for a signal that arrives after it has started, so this also requires
    // the push to come through the event loop and not from inside saveSource().
    QVERIFY(sourceAdded.wait());
    QCOMPARE(sourceAdded.at(0).at(0).toInt(), 7);
    QCOMPARE(session->sourceTitle(7), QStringLiteral("Seventh"));
    QSignalSpy sourceRemoved(session, &TPJFile::sourceDeleted);
    QVERIFY(session->deleteSource(7));
    QVERIFY(sourceRemoved.wait());
    QCOMPARE(sourceRemoved.at(0).at(0).toInt(), 7);
    QVERIFY(!session->source(7).isValid());
    QCOMPARE(sources->rowCount(), 2);

    QSignalSpy saved(session, &TPJFile::highlightSaved);
    QCOMPARE(session->saveHighlight(coding(1, 4, 1, 0)), -1);
    QVERIFY(saved.wait());
    QCOMPARE(saved.at(0).at(0).value<Highlight>().highlightId(), 1);
    QCOMPARE(session->highlight(1).motifId(), 4);
    QSignalSpy removed(session, &TPJFile::highlightDeleted);
    QVERIFY(session->deleteHighlight(session->highlight(1)));
    QVERIFY(removed.wait());
    QCOMPARE(removed.at(0).at(0).value<Highlight>().highlightId(), 1);
    QVERIFY(!session->highlight(1).isValid());

    // Three codings of two sources: one batch signal with both sets.
    QSignalSpy batchSaved(session, &TPJFile::batchHighlightSaved);
    const QList<Highlight> three{coding(2, 1, 1, 0), coding(3, 2, 1, 10), coding(4, 1, 2, 0)};
    QVERIFY(session->batchSaveHighlights(three));
    QVERIFY(batchSaved.wait());
    // Codings 2 and 3 lie on source 1 and coding 4 on source 2, all on question 1, which gives the
    // sets {1, 2} and {1}.
    QCOMPARE(batchSaved.at(0).at(0).value<QSet<int>>(), QSet<int>({1, 2}));
    QCOMPARE(batchSaved.at(0).at(1).value<QSet<int>>(), QSet<int>({1}));
    QCOMPARE(session->totalHighlightsCount(), 3);
    QCOMPARE(session->highlightsCount(1), 2);
    QSignalSpy batchRemoved(session, &TPJFile::batchHighlightDeleted);
    QVERIFY(session->batchDeleteHighlights(three));
    QVERIFY(batchRemoved.wait());
    QCOMPARE(batchRemoved.at(0).at(0).value<QSet<int>>(), QSet<int>({1, 2}));
    QCOMPARE(session->totalHighlightsCount(), 0);

    QSignalSpy memoSaved(session, &TPJFile::memoSaved);
    QCOMPARE(session->saveMemo(note()), -1);
    QVERIFY(memoSaved.wait());
    QCOMPARE(memoSaved.at(0).at(0).value<Memo>().memoId(), 1);
    QCOMPARE(session->memos(2).size(), 1);
    QSignalSpy memoRemoved(session, &TPJFile::memoDeleted);
    QVERIFY(session->deleteMemo(session->memo(1)));
    QVERIFY(memoRemoved.wait());
    QVERIFY(session->memos(2, 1).isEmpty());

    // Each change raised its signal once.
    QTest::qWait(50);
    // The waits above only prove that a signal came at least once. That saved and removed stay at
    // 1 also shows that the batches of three codings raised no signals for single codings.
    for (const QSignalSpy *spy : {&sourceAdded, &sourceRemoved, &saved, &removed, &batchSaved,
                                  &batchRemoved, &memoSaved, &memoRemoved})
        QCOMPARE(spy->count(), 1);
}

// Finds out what was sent by counting the answers. After a group of calls it sends one request of
// its own and counts the frames that came in since the last count: 1 means that the calls in
// between sent nothing.
void TestSessionCodings::callsThatSendNothing()
{
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->isOpened());
    // The numbers of the frames that reach the connection; a request that was sent is answered
    // by one.
    QList<int> frames;
    QMetaObject::Connection counter = connect(
        session->dataHelper().connection()->webSocketHandler(), &WebSocketHandler::messageReceived,
        this, [&frames](int msgId) { frames.append(msgId); }, Qt::QueuedConnection);
    int counted = 0;
    // The frames since the previous call, this call's own request included. The service answers
    // in order: once this request's frame is in, every earlier one is.
    const auto framesWithOneRequest = [&] {
        const int msgId = session->dataHelper()
                              .connection()
                              ->sendAndWaitForResponse(QStringLiteral("{sourceQueryList{id}}"))
                              .msgId();
        // On a timeout the result is -1, which cannot equal the 1 that the checks expect. The wait
        // also runs the event loop, which the queued counter needs to record frames.
        if (!QTest::qWaitFor([&] { return frames.contains(msgId); }))
            return -1;
        // With 4 frames counted before and 6 now the result is 2: this request and one that a call
        // in between has sent.
        const int since = frames.size() - counted;
        counted = frames.size();
        return since;
    };
    // Sets the starting point. Frames still on their way from earlier work are counted here and
    // the result is ignored.
    framesWithOneRequest();

    QVERIFY(!session->highlight(-1).isValid());
    QCOMPARE(session->source(-1).sourceId(), Source().sourceId());
    QVERIFY(!session->sourceRef(-1).isValid());
    // Deleting an id that the project does not hold reports true, while an invalid coding on the
    // next line gives false. Neither reaches the service.
    QVERIFY(session->deleteSource(12345));
    QVERIFY(!session->deleteHighlight(Highlight()));
    QCOMPARE(session->sourceTitle(12345), QString());
    QCOMPARE(framesWithOneRequest(), 1);

    session->close();
    QVERIFY(!session->isOpened());
    // Takes in whatever closing the project caused, so that the count at the end covers only the
    // calls after this line.
    framesWithOneRequest();
    QVERIFY(!session->memo(5).isValid());
    // A valid memo is "removed" with no project open: true, nothing sent.
    QVERIFY(session->deleteMemo(note()));
    QCOMPARE(session->saveHighlight(coding(9, 1, 1, 0)), -1);
    QCOMPARE(session->saveSource(Source(9, QStringLiteral("S"), QString(), QString(), stamp())), -1);
    QVERIFY(session->highlights().isEmpty());
    QVERIFY(session->highlights(1).isEmpty());
    QVERIFY(session->highlights(1, 1).isEmpty());
    QVERIFY(session->highlights(1, 1, 0, 10).isEmpty());
    QCOMPARE(session->highlightsCount(1), 0);
    QVERIFY(session->memos(1).isEmpty());
    QVERIFY(session->memos(1, 1).isEmpty());
    QCOMPARE(session->maxHighlightsCount(), 0);
    QCOMPARE(framesWithOneRequest(), 1);
    // The lambda refers to the local frames, while its context object outlives this function, so
    // the connection has to go before the list does.
    disconnect(counter);
}

// Saves a source and a coding, then closes the project and opens another before the pushes have
// been handled. They must raise no signal and leave no row in the model once the second project is
// open.
void TestSessionCodings::pushOfClosedProjectIsDropped()
{
    TPJFile *session = TPJFile::instance();
    DataHelper &helper = session->dataHelper();
    QVERIFY(openOnSession(generateSmallProject(m_dir, QStringLiteral("first.tpj"))));
    const QJsonObject second = generateSmallProject(m_dir, QStringLiteral("second.tpj"));
    QSignalSpy sourceAdded(session, &TPJFile::newSourceAdded);
    QSignalSpy saved(session, &TPJFile::highlightSaved);
    // Queued on the GUI thread while the close and the next open wait for their answers.
    session->saveSource(Source(9, QStringLiteral("stale"), QString(), QString(), stamp()));
    session->saveHighlight(coding(9, 1, 1, 0));
    session->close();
    // Opened through the helper alone, so the source model is not loaded and has to stay at 0
    // rows; a row would come from the stale push of source 9.
    QVERIFY(helper.openProject(second));
    // Runs the event loop so that late pushes have a chance to arrive. Without it the zero counts
    // below would prove nothing.
    QTest::qWait(300);
    QCOMPARE(sourceAdded.count(), 0);
    QCOMPARE(saved.count(), 0);
    QVERIFY(!session->source(9).isValid());
    QCOMPARE(session->getSourceModel()->rowCount(), 0);

    // The next project's own pushes pass.
    session->saveHighlight(coding(10, 1, 1, 0));
    // The counterpart to the zero counts: the same spy does hear a push of the project that is
    // open now, and its first entry is coding 10, not 9.
    QVERIFY(saved.wait());
    QCOMPARE(saved.at(0).at(0).value<Highlight>().highlightId(), 10);
}

TESSARO_TEST_MAIN(TestSessionCodings)
#include "tst_sessioncodings.moc"
