// The batch registry of compound edits: which begin and end sequences emit which finished
// signals, what the highlight checks answer while batches are open, what a listener sees from
// inside a finished signal, and the reset when the project closes.

#include "batchoperationmanager.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QtTest>

namespace {

// Runs one step written as "<op> [sourceId questionId]": bE/eE answer edit, bH/eH highlight
// batch, bM/eM motifs, bD/eD metadata, bS/eS sources.
void run(BatchOperationManager &manager, const QString &step)
{
    // "bE 1 2" splits into three parts and gives the pair (1, 2). "bM" gives one part and the pair
    // (0, 0), which the motif, metadata and sources branches don't read.
    const QStringList parts = step.split(QLatin1Char(' '));
    const QString op = parts.at(0);
    // Source id first, question id second. Text that isn't a number becomes 0 through toInt, so a
    // mistyped id runs with 0 instead of failing.
    const BatchOperationManager::Pair pair
        = parts.size() == 3 ? qMakePair(parts.at(1).toInt(), parts.at(2).toInt()) : qMakePair(0, 0);
    if (op == QLatin1String("bE"))
        manager.beginEditAnswer(pair);
    else if (op == QLatin1String("eE"))
        manager.endEditAnswer(pair);
    else if (op == QLatin1String("bH"))
        manager.beginHighlightsBatchUpdate(pair);
    else if (op == QLatin1String("eH"))
        manager.endHighlightsBatchUpdate(pair);
    else if (op == QLatin1String("bM"))
        manager.beginMotifsBatchUpdate();
    else if (op == QLatin1String("eM"))
        manager.endMotifsBatchUpdate();
    else if (op == QLatin1String("bD"))
        manager.beginMetadataBatchUpdate();
    else if (op == QLatin1String("eD"))
        manager.endMetadataBatchUpdate();
    else if (op == QLatin1String("bS"))
        manager.beginSourcesBatchUpdate();
    else if (op == QLatin1String("eS"))
        manager.endSourcesBatchUpdate();
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

// Every signal of the manager as one line, in emission order.
void record(BatchOperationManager &manager, QStringList *log)
{
    using M = BatchOperationManager;
    // A lambda connected without a receiver object runs directly inside the emission, so its line
    // is in the log before the begin or end call returns. That is why the log order equals the
    // emission order.
    QObject::connect(&manager, &M::highlightsBatchUpdateFinished, [log](int s, int q) {
        log->append(QStringLiteral("highlightsBatchUpdateFinished(%1,%2)").arg(s).arg(q));
    });
    QObject::connect(&manager, &M::editAnswerFinished, [log](int s, int q) {
        log->append(QStringLiteral("editAnswerFinished(%1,%2)").arg(s).arg(q));
    });
    // The one signal here that belongs to a begin; the tables expect the begins of the other four
    // kinds to log nothing.
    QObject::connect(&manager, &M::aboutToBatchUpdateMotifs,
                     [log] { log->append(QStringLiteral("aboutToBatchUpdateMotifs")); });
    QObject::connect(&manager, &M::batchUpdateMotifsFinished,
                     [log] { log->append(QStringLiteral("batchUpdateMotifsFinished")); });
    QObject::connect(&manager, &M::metadataBatchUpdateFinished,
                     [log] { log->append(QStringLiteral("metadataBatchUpdateFinished")); });
    QObject::connect(&manager, &M::sourcesBatchUpdateFinished,
                     [log] { log->append(QStringLiteral("sourcesBatchUpdateFinished")); });
}

} // namespace

// Q_OBJECT on a class defined in a .cpp file needs the .moc include at the bottom, or its
// meta-object code is missing at link time.
class TestBatchOperations : public QObject
{
    Q_OBJECT

private slots:
    void signalOrderMatchesTheDeclaration();
    // QtTest calls the slot with the _data suffix first, then runs the slot of the same name once
    // for each row it added.
    void sequences_data();
    void sequences();
    void highlightChecks_data();
    void highlightChecks();
    void listenerSeesTheBatchClosed();
    void fileClosedForgetsEverything();
};

// Pins the names, parameter types and order of the signals through the meta-object, where moc
// lists them as the class declares them. Adding, removing, renaming or reordering a signal fails
// here.
void TestBatchOperations::signalOrderMatchesTheDeclaration()
{
    const QMetaObject &meta = BatchOperationManager::staticMetaObject;
    QStringList signatures;
    // Starting at methodOffset leaves out what QObject itself contributes, such as destroyed.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        // Slots and invokable methods share this index range with the signals, so they have to be
        // filtered out.
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            signatures.append(QString::fromLatin1(meta.method(i).methodSignature()));
    }
    QCOMPARE(signatures,
             QStringList({"highlightsBatchUpdateFinished(int,int)", "editAnswerFinished(int,int)",
                          "aboutToBatchUpdateMotifs()", "batchUpdateMotifsFinished()",
                          "metadataBatchUpdateFinished()", "sourcesBatchUpdateFinished()"}));
}

// Each row pairs a list of steps with the complete log it must produce. Steps of a sequence must
// leave nothing open, because sequences() checks that for each row.
void TestBatchOperations::sequences_data()
{
    // The column names and types must match the QFETCH lines in sequences(), which look them up by
    // name at run time.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("emitted");

    // Two begins of one pair are one batch: a single line for two ends. The log doesn't tell which
    // of the two ends emitted it.
    QTest::addRow("answer edit begun twice, ended twice")
        << QStringList{"bE 1 2", "bE 1 2", "eE 1 2", "eE 1 2"}
        << QStringList{"editAnswerFinished(1,2)"};
    QTest::addRow("highlight batch begun twice, ended twice")
        << QStringList{"bH 1 2", "bH 1 2", "eH 1 2", "eH 1 2"}
        << QStringList{"highlightsBatchUpdateFinished(1,2)"};
    // An end without its begin is harmless and silent for all five kinds.
    QTest::addRow("ends never begun")
        << QStringList{"eE 1 2", "eH 1 2", "eM", "eD", "eS"} << QStringList{};
    // Both ids have to match. (1, 3) shares only the source and (2, 2) only the question, so
    // neither closes (1, 2), and the later exact ends still emit.
    QTest::addRow("pair ended with another question")
        << QStringList{"bE 1 2", "bH 1 2", "eE 1 3", "eH 2 2", "eE 1 2", "eH 1 2"}
        << QStringList{"editAnswerFinished(1,2)", "highlightsBatchUpdateFinished(1,2)"};
    // Answer edits and highlight batches are tracked apart even for the same pair: "eH 1 2" emits
    // nothing and leaves the edit open for "eE 1 2".
    QTest::addRow("one list does not end the other")
        << QStringList{"bE 1 2", "eH 1 2", "eE 1 2"} << QStringList{"editAnswerFinished(1,2)"};
    // The inner begin must not announce the motif batch again, and the two ends together emit one
    // finished signal.
    QTest::addRow("nested motif batches")
        << QStringList{"bM", "bM", "eM", "eM"}
        << QStringList{"aboutToBatchUpdateMotifs", "batchUpdateMotifsFinished"};
    // A finished motif batch leaves nothing behind, so the next begin announces itself again.
    QTest::addRow("motif batch reopened after its end")
        << QStringList{"bM", "eM", "bM", "eM"}
        << QStringList{"aboutToBatchUpdateMotifs", "batchUpdateMotifsFinished",
                       "aboutToBatchUpdateMotifs", "batchUpdateMotifsFinished"};
    QTest::addRow("metadata batches merge")
        << QStringList{"bD", "bD", "eD", "eD"} << QStringList{"metadataBatchUpdateFinished"};
    QTest::addRow("sources batches merge")
        << QStringList{"bS", "bS", "eS", "eS"} << QStringList{"sourcesBatchUpdateFinished"};
    // The kinds don't wait for each other: metadata ends first and is reported at once, although
    // the sources batch around it is still open.
    QTest::addRow("csv import: sources, then metadata")
        << QStringList{"bS", "bD", "eD", "eS"}
        << QStringList{"metadataBatchUpdateFinished", "sourcesBatchUpdateFinished"};
    // Several pairs can be open together, and a motif batch can open and close among them. The
    // finished signals follow the order of the end calls, so 4 comes before 3 and nothing is
    // sorted by id.
    QTest::addRow("merge: pairs, motifs, motif end, pairs in list order")
        << QStringList{"bH 4 1", "bH 3 1", "bM", "eM", "eH 4 1", "eH 3 1"}
        << QStringList{"aboutToBatchUpdateMotifs", "batchUpdateMotifsFinished",
                       "highlightsBatchUpdateFinished(4,1)", "highlightsBatchUpdateFinished(3,1)"};
}

void TestBatchOperations::sequences()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, emitted);

    // A fresh manager for each row, so no open batch carries over from the row before.
    BatchOperationManager manager;
    QStringList log;
    record(manager, &log);
    for (const QString &step : steps)
        run(manager, step);
    // Compares the whole log, so an extra, missing or swapped signal fails the row.
    QCOMPARE(log, emitted);
    // Every sequence of the table ends with nothing open.
    QVERIFY(manager.canUseAllHighlights());
    QVERIFY(!manager.isMotifsBatchUpdate());
    QVERIFY(!manager.isMetadataBatchUpdate());
    QVERIFY(!manager.isSourcesBatchUpdate());
}

// Each row leaves some batches open and lists what the six queries must then answer. The pairs (5,
// 2) and (5, 3) differ only in the question, which shows whether a block stays with its own pair.
void TestBatchOperations::highlightChecks_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("samePair");      // canUseHighlights(5, 2)
    QTest::addColumn<bool>("otherQuestion"); // canUseHighlights(5, 3)
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("motifs");
    QTest::addColumn<bool>("metadata");
    QTest::addColumn<bool>("sources");

    QTest::addRow("nothing open") << QStringList{} << true << true << true << false << false
                                  << false;
    // An open motif batch blocks the highlights of every pair asked about, not only the overall
    // check.
    QTest::addRow("motif batch") << QStringList{"bM"} << false << false << false << true << false
                                 << false;
    // An open pair blocks itself and the overall check, while (5, 3) stays usable.
    QTest::addRow("answer edit") << QStringList{"bE 5 2"} << false << true << false << false
                                 << false << false;
    QTest::addRow("highlight batch")
        << QStringList{"bH 5 2"} << false << true << false << false << false << false;
    // Ending the motif batch lifts only its own block: (5, 3) becomes usable again, but (5, 2)
    // waits for its highlight batch.
    QTest::addRow("motif batch closed, pair still open")
        << QStringList{"bM", "bH 5 2", "eM"} << false << true << false << false << false << false;
    // Metadata and sources batches show up in their own query only and leave the highlight checks
    // true.
    QTest::addRow("metadata batch")
        << QStringList{"bD"} << true << true << true << false << true << false;
    QTest::addRow("sources batch")
        << QStringList{"bS"} << true << true << true << false << false << true;
    // A pair is usable only when it is in neither list: ending the highlight batch doesn't release
    // it while its answer edit is open.
    QTest::addRow("highlight batch closed, answer edit open")
        << QStringList{"bE 5 2", "bH 5 2", "eH 5 2"} << false << true << false << false << false
        << false;
}

void TestBatchOperations::highlightChecks()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, samePair);
    QFETCH(bool, otherQuestion);
    QFETCH(bool, all);
    QFETCH(bool, motifs);
    QFETCH(bool, metadata);
    QFETCH(bool, sources);

    BatchOperationManager manager;
    for (const QString &step : steps)
        run(manager, step);
    QCOMPARE(manager.canUseHighlights(5, 2), samePair);
    QCOMPARE(manager.canUseHighlights(5, 3), otherQuestion);
    QCOMPARE(manager.canUseAllHighlights(), all);
    QCOMPARE(manager.isMotifsBatchUpdate(), motifs);
    QCOMPARE(manager.isMetadataBatchUpdate(), metadata);
    QCOMPARE(manager.isSourcesBatchUpdate(), sources);
}

// Records what the queries answer during each finished signal. The batch must be closed before its
// signal goes out, or a listener that asks whether it may use the highlights would be refused by
// the very batch that has just ended.
void TestBatchOperations::listenerSeesTheBatchClosed()
{
    using M = BatchOperationManager;
    BatchOperationManager manager;
    QStringList seen;
    // Listeners call back into the manager from inside the emission, as the models do.
    connect(&manager, &M::highlightsBatchUpdateFinished, this, [&](int s, int q) {
        // A bool is written as 1 or 0, so "highlights 1 1" means that both this pair and all
        // highlights were usable.
        seen.append(QStringLiteral("highlights %1 %2")
                        .arg(manager.canUseHighlights(s, q))
                        .arg(manager.canUseAllHighlights()));
    });
    connect(&manager, &M::editAnswerFinished, this, [&](int s, int q) {
        seen.append(QStringLiteral("edit %1 %2")
                        .arg(manager.canUseHighlights(s, q))
                        .arg(manager.canUseAllHighlights()));
    });
    connect(&manager, &M::batchUpdateMotifsFinished, this, [&] {
        seen.append(QStringLiteral("motifs %1").arg(manager.isMotifsBatchUpdate()));
        // Re-entering the manager with a new batch from the listener works too.
        manager.beginMotifsBatchUpdate();
    });
    connect(&manager, &M::metadataBatchUpdateFinished, this, [&] {
        seen.append(QStringLiteral("metadata %1").arg(manager.isMetadataBatchUpdate()));
    });
    connect(&manager, &M::sourcesBatchUpdateFinished, this,
            [&] { seen.append(QStringLiteral("sources %1").arg(manager.isSourcesBatchUpdate())); });

    // A highlight batch alone: closed for its listener.
    run(manager, "bH 1 1");
    // Nothing else is open, so the listener sees "highlights 1 1".
    run(manager, "eH 1 1");
    // The answer-edit batch of the same answer closes after its highlight batch.
    run(manager, "bE 1 1");
    run(manager, "bH 1 1");
    // The answer edit of (1, 1) is still open here, so the same listener now sees "highlights 0
    // 0"; "eE 1 1" then gives "edit 1 1".
    run(manager, "eH 1 1");
    run(manager, "eE 1 1");
    run(manager, "bM");
    // The listener opens a new motif batch during this end, and it stays open from here on.
    // Highlight steps placed after this line would therefore read 0 0; the metadata and sources
    // listeners ask only about their own kind.
    run(manager, "eM");
    run(manager, "bD");
    run(manager, "eD");
    run(manager, "bS");
    run(manager, "eS");
    QCOMPARE(seen, QStringList({"highlights 1 1", "highlights 0 0", "edit 1 1", "motifs 0",
                                "metadata 0", "sources 0"}));
    // The batch begun inside the signal survives the end that emitted it, so the end must not
    // clear the state after emitting.
    QVERIFY(manager.isMotifsBatchUpdate());
}

// Works on the manager owned by the shared session, since the reset is triggered by the session's
// close.
void TestBatchOperations::fileClosedForgetsEverything()
{
    TPJFile *session = TPJFile::instance();
    BatchOperationManager *manager = session->operationManager();
    QVERIFY(manager);
    QCOMPARE(manager->parent(), session);
    QStringList log;
    record(*manager, &log);

    for (const QString &step : QStringList{"bE 1 2", "bH 1 2", "bH 3 4", "bM", "bD", "bS"})
        run(*manager, step);
    // Six begins, one line: only the motif begin emits.
    QCOMPARE(log, QStringList{"aboutToBatchUpdateMotifs"});
    // Emptied so that the next comparison shows only what the close itself emits.
    log.clear();

    // Closing with nothing open still runs the session's close, which emits fileClosed.
    QSignalSpy closed(session, &TPJFile::fileClosed);
    session->close();
    QCOMPARE(closed.count(), 1);
    // The reset is silent: open batches are dropped without their finished signals, so a listener
    // can't rely on those signals to learn of a close.
    QCOMPARE(log, QStringList());
    QVERIFY(manager->canUseAllHighlights());
    QVERIFY(manager->canUseHighlights(1, 2));
    QVERIFY(!manager->isMotifsBatchUpdate());
    QVERIFY(!manager->isMetadataBatchUpdate());
    QVERIFY(!manager->isSourcesBatchUpdate());

    // The forgotten batches' ends find nothing to close.
    for (const QString &step : QStringList{"eE 1 2", "eH 1 2", "eH 3 4", "eM", "eD", "eS"})
        run(*manager, step);
    QCOMPARE(log, QStringList());
}

TESSARO_TEST_GUILESS_MAIN(TestBatchOperations)
#include "tst_batchoperations.moc"
