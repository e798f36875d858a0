// The coding and memo commands against the real local service, a fresh project per case: how a
// new coding merges with the stored codings of its motif, one round trip of every command, and the
// commands that must never reach the stack.

#include "addhighlightcommand.h"
#include "addmemocommand.h"
#include "batchcreatehighlightscommand.h"
#include "batchdeletehighlightscommand.h"
#include "batchdeletememoscommand.h"
#include "commandfixture.h"
#include "commandtable.h"
#include "deletehighlightcommand.h"
#include "deletememocommand.h"
#include "roundtrip.h"
#include "undomanager.h"
#include "updatememocommand.h"

#include <QtTest>

#include <functional>

namespace {

// One stored coding of a merge case.
struct StoredCoding
{
    QString author;
    int start;
    int end;
    // The defaults put a row beside the new coding, so most rows give just author and range.
    // Further values move it away in the order motif, source, question: {ann, 5, 12, 1, 2} is
    // motif 1 in source 2, question 1.
    int motifId = 1;
    int sourceId = 1;
    int questionId = 1;
};

using StoredCodings = QList<StoredCoding>;
using DiscardedMaker = std::function<FileManipulationCommand *(TPJFile *, int *deleted)>;

// Empty when both lists are equal, otherwise a message with both. The order of the entries counts,
// so the lists passed in have to be sorted the same way.
QString expect(const QStringList &actual, const QStringList &expected)
{
    return actual == expected
               ? QString()
               : QStringLiteral("got (%1), expected (%2)")
                     .arg(actual.join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")));
}

} // namespace

// QTest::addColumn() and QFETCH carry these types through the meta-type system. The macro
// specialises a global template, so it has to stand outside the anonymous namespace.
// QList<StoredCoding> is covered once its element type is declared.
Q_DECLARE_METATYPE(StoredCoding)
Q_DECLARE_METATYPE(DiscardedMaker)

class CodingCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void merge_data();
    void merge();
    void roundTrip_data();
    void roundTrip();
    void discarded_data();
    void discarded();

private:
    // Shared by all cases: started once in initTestCase(), then moved on to the next project by
    // init().
    FreshProjects m_projects;
};

void CodingCommandsTest::initTestCase()
{
    // If this fails, Qt Test runs no test function at all, so the cases can rely on a started
    // service.
    QVERIFY(m_projects.start());
}

void CodingCommandsTest::init()
{
    // Qt Test calls init() before every data row, so what one row stores or undoes is not there
    // for the next. A failure here skips the row.
    QVERIFY(m_projects.openNext());
    VERIFY_PROJECT_INVARIANT();
}

void CodingCommandsTest::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void CodingCommandsTest::merge_data()
{
    // The new coding is [10,20) of motif 1 in the answer of source 1 to question 1, by "ann"; the
    // stored codings are listed in id order, as the service returns them.
    QTest::addColumn<StoredCodings>("stored");
    // Whether the command may be pushed. The column "merged" is the number of child commands, one
    // for each stored coding that the new one swallows.
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("merged");
    // The codings left for motif 1, source 1, question 1, in text order and not by position:
    // "[18,25)" stands before "[5,20)" because '1' sorts before '5'.
    QTest::addColumn<QStringList>("after");
    const QString ann = QStringLiteral("ann");
    const QString bob = QStringLiteral("bob");
    // A range that is already coded makes the new coding invalid, whoever coded it.
    QTest::addRow("same range by another author")
        << StoredCodings{{bob, 10, 20}} << false << 0 << QStringList{"[10,20) bob"};
    QTest::addRow("a longer coding around it")
        << StoredCodings{{bob, 5, 25}} << false << 0 << QStringList{"[5,25) bob"};
    // Covering includes equal bounds: [10,30) holds all of [10,20), so there is nothing to add.
    QTest::addRow("own coding with the same start")
        << StoredCodings{{ann, 10, 30}} << false << 0 << QStringList{"[10,30) ann"};
    // Ranges are half-open. [0,10) ends where [10,20) begins and shares no position with it, so
    // neither neighbour merges.
    QTest::addRow("touching only") << StoredCodings{{ann, 20, 30}, {ann, 0, 10}} << true << 0
                                   << QStringList{"[0,10) ann", "[10,20) ann", "[20,30) ann"};
    // The range grows as the walk goes on: [10,20) with [5,12) gives [5,20), and that with [18,25)
    // gives [5,25). Both stored codings go, hence two children.
    QTest::addRow("two own codings")
        << StoredCodings{{ann, 5, 12}, {ann, 18, 25}} << true << 2 << QStringList{"[5,25) ann"};
    // After [5,12) the range is [5,20). Bob's [30,40) then ends the walk, so [18,25) is not
    // reached and stays, although it overlaps the result.
    QTest::addRow("another author listed between them")
        << StoredCodings{{ann, 5, 12}, {bob, 30, 40}, {ann, 18, 25}} << true << 1
        << QStringList{"[18,25) ann", "[30,40) bob", "[5,20) ann"};
    // Bob's [15,25) overlaps without covering, so the new coding is valid. It also stops the
    // merging: ann's [5,12) behind it stays separate although it overlaps [10,20).
    QTest::addRow("another author first, overlapping")
        << StoredCodings{{bob, 15, 25}, {ann, 5, 12}} << true << 0
        << QStringList{"[10,20) ann", "[15,25) bob", "[5,12) ann"};
    // The same outcome as with bob's coding in the middle, here with ann's own [40,50): once
    // something has merged, a coding apart is enough to stop.
    QTest::addRow("after a merge the first coding apart ends the walk")
        << StoredCodings{{ann, 5, 12}, {ann, 40, 50}, {ann, 18, 25}} << true << 1
        << QStringList{"[18,25) ann", "[40,50) ann", "[5,20) ann"};
    // Nothing has merged yet when [40,50) is met, so the walk goes on and joins [15,25) to
    // [10,20), giving [10,25).
    QTest::addRow("a coding apart before the first merge is passed")
        << StoredCodings{{ann, 40, 50}, {ann, 15, 25}} << true << 1
        << QStringList{"[10,25) ann", "[40,50) ann"};
    // Each of these would matter in the same place: bob's [0,30) would cover the new coding, and
    // ann's [5,12) would merge. They differ in motif, motif, source and question, in that order,
    // so none counts.
    QTest::addRow("other motifs, sources and questions")
        << StoredCodings{{bob, 0, 30, 2}, {ann, 5, 12, 2}, {ann, 5, 12, 1, 2}, {ann, 5, 12, 1, 1, 2}}
        << true << 0 << QStringList{"[10,20) ann"};
}

void CodingCommandsTest::merge()
{
    QFETCH(StoredCodings, stored);
    QFETCH(bool, valid);
    QFETCH(int, merged);
    QFETCH(QStringList, after);
    TPJFile *session = TPJFile::instance();
    QList<Highlight> codings;
    for (const StoredCoding &row : stored)
        codings.append(
            coding(row.motifId, row.sourceId, row.questionId, row.start, row.end, row.author));
    storeCodings(codings);
    VERIFY_PROJECT_INVARIANT();
    // Taken after the stored codings are in, so that undo is measured against them and not against
    // the bare project.
    const QStringList before = storedState();
    // Read right before the command is built, so that the difference below is what its constructor
    // took.
    const int counter = codingCounter();

    UndoManager manager(session);
    // The merge is worked out in the constructor, before anything is pushed: validity, children
    // and the used id can all be checked now. These checks cannot move below the push, which
    // deletes an invalid command.
    auto *command = new AddHighlightCommand(coding(1, 1, 1, 10, 20), session);
    QCOMPARE(command->isValid(), valid);
    QCOMPARE(command->childCount(), merged);
    // Only a coding that will be saved takes an id.
    QCOMPARE(codingCounter(), valid ? counter + 1 : counter);
    QCOMPARE(manager.pushIfValidOrDelete(command), valid);
    settle();
    VERIFY_PROJECT_INVARIANT();
    // Also checked for a refused coding, where the list has to show the stored codings unchanged.
    QCOMPARE(codingRanges(1, 1, 1), after);
    // Nothing was pushed, so there is no step to undo. The whole stored state is compared, not
    // just this one motif.
    if (!valid) {
        QCOMPARE(storedState(), before);
        return;
    }
    // The swallowed codings hang on the command as children, so a single undo has to remove the
    // grown coding and bring all of them back.
    manager.undo();
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(storedState(), before);
}

void CodingCommandsTest::roundTrip_data()
{
    // "make" stores what the case needs and builds the command; "done" tells what is wrong after
    // it ran, or returns an empty string.
    QTest::addColumn<CommandMaker>("make");
    QTest::addColumn<DoneCheck>("done");
    // The expected list is captured by value, because the check runs in roundTrip(), long after
    // this function has returned.
    const auto ranges = [](const QStringList &expected) {
        return DoneCheck([expected] { return expect(codingRanges(1, 1, 1), expected); });
    };
    const auto memos = [](const QStringList &expected) {
        return DoneCheck([expected] { return expect(memoTexts(1, 1), expected); });
    };
    // Called from inside the makers and not here: this function runs once before the rows, while
    // init() opens a new project for each row.
    const auto twoOwnCodings = [] {
        return storeCodings({coding(1, 1, 1, 5, 12, "ann"), coding(1, 1, 1, 18, 25, "ann")});
    };

    // The codings have to be stored before the command is built, since its constructor looks for
    // codings to merge.
    QTest::addRow("add, merged") << CommandMaker([twoOwnCodings](TPJFile *file) {
        twoOwnCodings();
        return new AddHighlightCommand(coding(1, 1, 1, 10, 20), file);
    }) << ranges({"[5,25) ann"});
    // With the last argument true the overlaps are left alone, and three codings remain where the
    // row above ends with one.
    QTest::addRow("add, merge skipped") << CommandMaker([twoOwnCodings](TPJFile *file) {
        twoOwnCodings();
        return new AddHighlightCommand(coding(1, 1, 1, 10, 20), file, true);
    }) << ranges({"[10,20) ann", "[18,25) ann", "[5,12) ann"});
    // The command puts the current author in place of the one in the coding. "given" is lost, and
    // with no author set the expected text ends in a blank.
    QTest::addRow("add before an author is set") << CommandMaker([](TPJFile *file) {
        FileManipulationCommand::setCurrentAuthor(QString());
        return new AddHighlightCommand(coding(1, 1, 1, 10, 20, "given"), file);
    }) << ranges({"[10,20) "});
    QTest::addRow("delete by id") << CommandMaker([](TPJFile *file) {
        const QList<Highlight> stored = storeCodings({coding(1, 1, 1, 5, 12, "bob")});
        return new DeleteHighlightCommand(stored.first().highlightId(), file);
    }) << ranges({});
    // Two codings of the same motif and author, of which only [30,40) is handed over; [5,12) has
    // to survive.
    QTest::addRow("delete by value") << CommandMaker([](TPJFile *file) {
        const QList<Highlight> stored = storeCodings(
            {coding(1, 1, 1, 5, 12, "bob"), coding(1, 1, 1, 30, 40, "bob")});
        return new DeleteHighlightCommand(stored.last(), file);
    }) << ranges({"[5,12) bob"});
    // The codings get their ids here, before the command sees them. A batch does not merge: [0,5)
    // and [3,9) overlap and both stay.
    QTest::addRow("batch create") << CommandMaker([](TPJFile *file) {
        QList<Highlight> batch{coding(1, 1, 1, 0, 5, "bob"), coding(1, 1, 1, 3, 9, "bob"),
                               coding(2, 2, 2, 0, 200, "bob")};
        for (Highlight &value : batch)
            value.setHighlightId(IdManager::instance()->nextHighlightId());
        return new BatchCreateHighlightsCommand(batch, file);
    }) << DoneCheck([] {
        return expect(codingRanges(1, 1, 1) + codingRanges(2, 2, 2),
                      {"[0,5) bob", "[3,9) bob", "[0,200) bob"});
    });
    // An empty batch is valid and makes a step that changes nothing.
    QTest::addRow("batch create, empty") << CommandMaker([twoOwnCodings](TPJFile *file) {
        twoOwnCodings();
        return new BatchCreateHighlightsCommand({}, file);
    }) << ranges({"[18,25) ann", "[5,12) ann"});
    // mid(1) leaves out the first coding, so the batch reaches over two motifs and two sources
    // while a coding of the first motif stays.
    QTest::addRow("batch delete") << CommandMaker([](TPJFile *file) {
        const QList<Highlight> stored = storeCodings({coding(1, 1, 1, 5, 12, "bob"),
                                                      coding(1, 1, 1, 30, 40, "bob"),
                                                      coding(3, 2, 1, 0, 10, "bob")});
        return new BatchDeleteHighlightsCommand(stored.mid(1), file);
    }) << DoneCheck([] {
        return expect(codingRanges(1, 1, 1) + codingRanges(3, 2, 1), {"[5,12) bob"});
    });
    QTest::addRow("memo add") << CommandMaker([](TPJFile *file) {
        return new AddMemoCommand(memo(1, 1, 3, 9, QStringLiteral("note")), file, false);
    }) << memos({"[3,9) ann: note"});
    // The changed memo keeps its id, by which the command finds the stored one to compare with and
    // to restore.
    QTest::addRow("memo update") << CommandMaker([](TPJFile *file) {
        Memo changed = storeMemo(memo(1, 1, 3, 9, QStringLiteral("note")));
        changed.detach();
        changed.setContent(QStringLiteral("changed"));
        return new UpdateMemoCommand(changed, file);
    }) << memos({"[3,9) ann: changed"});
    // The kept memo overlaps the deleted one at position 3, so the deletion has to go by id and
    // not by range.
    QTest::addRow("memo delete") << CommandMaker([](TPJFile *file) {
        storeMemo(memo(1, 1, 0, 4, QStringLiteral("kept")));
        const Memo stored = storeMemo(memo(1, 1, 3, 9, QStringLiteral("note")));
        return new DeleteMemoCommand(stored.memoId(), file);
    }) << memos({"[0,4) ann: kept"});
    QTest::addRow("memo batch delete") << CommandMaker([](TPJFile *file) {
        const Memo first = storeMemo(memo(1, 1, 0, 4, QStringLiteral("one")));
        const Memo second = storeMemo(memo(1, 1, 3, 9, QStringLiteral("two")));
        return new BatchDeleteMemosCommand({first, second}, file);
    }) << memos({});
}

void CodingCommandsTest::roundTrip()
{
    QFETCH(CommandMaker, make);
    QFETCH(DoneCheck, done);
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    // The maker runs before the round trip starts, so the rows it stores belong to the state that
    // undo has to reach.
    FileManipulationCommand *command = make(session);
    checkRoundTrip(manager, {[&] { QVERIFY(manager.pushIfValidOrDelete(command)); }, storedState,
                             done, [](bool) { VERIFY_PROJECT_INVARIANT(); }});
}

void CodingCommandsTest::discarded_data()
{
    QTest::addColumn<DiscardedMaker>("make");
    // Only y1 differs from the stored memo. That alone is no change worth a step, so the command
    // is invalid.
    QTest::addRow("unchanged memo update") << DiscardedMaker([](TPJFile *file, int *deleted) {
        const Memo stored = storeMemo(memo(1, 1, 3, 9, QStringLiteral("note")));
        Memo same = file->memo(stored.memoId());
        same.setY1(40);
        return new Spied<UpdateMemoCommand>(deleted, same, file);
    });
    // No memo with this id was stored in the fresh project, so there is no old state that undo
    // could return to.
    QTest::addRow("update of a memo the service lacks")
        << DiscardedMaker([](TPJFile *file, int *deleted) {
               Memo missing = memo(1, 1, 3, 9, QStringLiteral("note"));
               missing.setMemoId(4711);
               return new Spied<UpdateMemoCommand>(deleted, missing, file);
           });
    // [5,5) is empty. One such coding makes the whole batch invalid, so the two good ones beside
    // it are not stored either.
    QTest::addRow("batch with one invalid coding")
        << DiscardedMaker([](TPJFile *file, int *deleted) {
               QList<Highlight> batch{coding(1, 1, 1, 0, 5), coding(1, 1, 1, 5, 5),
                                      coding(1, 1, 1, 10, 15)};
               for (Highlight &value : batch)
                   value.setHighlightId(IdManager::instance()->nextHighlightId());
               return new Spied<BatchCreateHighlightsCommand>(deleted, batch, file);
           });
    QTest::addRow("invalid memo") << DiscardedMaker([](TPJFile *file, int *deleted) {
        return new Spied<AddMemoCommand>(deleted, memo(-1, 1, 3, 9, QStringLiteral("note")), file,
                                         false);
    });
    QTest::addRow("delete of a coding the service lacks")
        << DiscardedMaker([](TPJFile *file, int *deleted) {
               return new Spied<DeleteHighlightCommand>(deleted, 4711, file);
           });
    QTest::addRow("coding already covered") << DiscardedMaker([](TPJFile *file, int *deleted) {
        storeCodings({coding(1, 1, 1, 0, 50, "bob")});
        return new Spied<AddHighlightCommand>(deleted, coding(1, 1, 1, 10, 20), file);
    });
}

void CodingCommandsTest::discarded()
{
    QFETCH(DiscardedMaker, make);
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    // Raised by the spied command when it is destroyed, so it has to outlive the command.
    int deleted = 0;
    FileManipulationCommand *command = make(session, &deleted);
    settle();
    // Read after the maker has run and settled, since some makers store rows of their own.
    const QStringList before = storedState();
    // A silent signal shows more than a count of 0: the command was not even pushed and taken
    // back.
    QSignalSpy count(&manager, &UndoManager::countChanged);
    QVERIFY(!manager.pushIfValidOrDelete(command));
    // Exactly one: 0 would be a leak. The command is gone from here on and must not be used.
    QCOMPARE(deleted, 1);
    QCOMPARE(manager.count(), 0);
    QCOMPARE(manager.index(), 0);
    QCOMPARE(count.count(), 0);
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(storedState(), before);
}

// The class is declared in this .cpp, so its moc file has to be included below it; without that
// the meta-object is missing at link time.
QTEST_MAIN(CodingCommandsTest)
#include "tst_codingcommands.moc"
