// The motif commands against the real local service on a fresh project per case (two sources, two
// questions, top-level motifs 1 to 3): each command through a round trip with the stored rows compared
// whole, the commands that must never reach the stack, and the undo manager's motif methods.

#include "addmotifcommand.h"
#include "batchoperationmanager.h"
#include "commandfixture.h"
#include "commandtable.h"
#include "deletemotifcommand.h"
#include "duplicatemotifcommand.h"
#include "mergemotifscommand.h"
#include "roundtrip.h"
#include "undomanager.h"
#include "updatemotifcommand.h"

#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// Every stored row of the tables that motif commands touch, whole, sorted.
QStringList wholeState()
{
    QStringList rows = rowsOf<Motif>(QStringLiteral("motif"))
                       + rowsOf<Group>(QStringLiteral("group"))
                       + rowsOf<MotifGroup>(QStringLiteral("link"))
                       + rowsOf<MotifShortcutKey>(QStringLiteral("key"))
                       + rowsOf<Highlight>(QStringLiteral("coding"));
    // Sorting makes two snapshots equal whenever the rows are equal, even if an undo puts rows
    // back in a different order than they first had.
    rows.sort();
    return rows;
}

// Reads the ids through the data helper, not a list model, and sorts them so that they can be
// compared with literal lists such as 3, 4, 5, 6, 7.
QList<int> storedMotifIds()
{
    QList<int> ids;
    for (const Motif &motif : TPJFile::instance()->dataHelper().findAll<Motif>())
        ids.append(motif.motifId());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Used in failure messages and, in codeIntoNewMotifInvalidCoding, as the compared value itself, so
// the form "1,2,3,4" without spaces matters. An empty list gives an empty text.
QString idsText(const QList<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts.append(QString::number(id));
    return texts.join(QLatin1Char(','));
}

// The motif ids that the stored rows of a table refer to, sorted.
template<typename T>
QList<int> referredMotifs()
{
    // One entry per row, with duplicates kept: a motif with two codings appears twice. Callers
    // rely on this when they take the size of the list as the number of stored rows.
    QList<int> ids;
    for (const T &row : TPJFile::instance()->dataHelper().findAll<T>())
        ids.append(row.motifId());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Stores a motif under the parent (top level for -1) and answers its id.
int storeMotif(int parentId, const QString &title)
{
    // The id is drawn from the IdManager, so ids follow the order of the calls: after motifs 1 to
    // 3 the first call answers 4. The author "bob" differs from "ann", the author that the cases
    // expect on motifs added by a command.
    const Motif motif(IdManager::instance()->nextMotifId(), parentId, QColor(Qt::red), title,
                      QString(), QDateTime::currentDateTime(), QStringLiteral("bob"), 10, 10);
    TPJFile::instance()->saveMotif(motif);
    settle();
    return motif.motifId();
}

// Saves straight through the session, past the undo stack, so the change is part of a case's
// starting state and no undo takes it back. The other fields of the motif keep their stored
// values.
void reparent(int motifId, int parentId)
{
    Motif motif = TPJFile::instance()->motif(motifId);
    motif.setParentMotifId(parentId);
    TPJFile::instance()->saveMotif(motif);
    settle();
}

void storeLink(int groupId, int motifId)
{
    TPJFile::instance()->saveMotifGroup(
        MotifGroup(IdManager::instance()->nextMotifGroupId(), groupId, motifId));
    settle();
}

void storeKey(const QString &key, int motifId)
{
    TPJFile::instance()->saveMotifShortcutKey(MotifShortcutKey(key, motifId, QStringLiteral("bob")));
    settle();
}

// Motif 1 with children 2 and 4, 2 with child 5, each with codings; group links of 1 and 5, keys
// of 1 and 4; motif 3 with a coding, a link and a key of its own, which a delete of 1 keeps.
void buildTree()
{
    // Motif 2 must hang under 1 before the command is made, since the case expects it to go
    // together with 1. The ids 4 and 5 below depend on the order of the two storeMotif calls.
    reparent(2, 1);
    QCOMPARE(storeMotif(1, QStringLiteral("Four")), 4);
    QCOMPARE(storeMotif(2, QStringLiteral("Five")), 5);
    // The arguments are the motif, the two numbers of the answer, the start and end of the range
    // and the author. Motif 3 gets a coding in the same answer 1/1 as motifs 1 and 2, so a delete
    // that cleared whole answers would be noticed.
    storeCodings({coding(1, 1, 1, 0, 10, "bob"), coding(1, 2, 2, 5, 9, "bob"),
                  coding(2, 1, 1, 20, 30, "bob"), coding(4, 2, 1, 0, 4, "bob"),
                  coding(5, 1, 2, 3, 8, "bob"), coding(3, 1, 1, 40, 50, "bob")});
    const Group group(IdManager::instance()->nextGroupId(), QStringLiteral("G"));
    TPJFile::instance()->saveGroup(group);
    settle();
    storeLink(group.groupId(), 1);
    storeLink(group.groupId(), 5);
    storeLink(group.groupId(), 3);
    storeKey(QStringLiteral("A"), 1);
    storeKey(QStringLiteral("B"), 4);
    storeKey(QStringLiteral("C"), 3);
}

// An empty text means that the state is as expected; otherwise the parts name what is left over.
// After the delete of motif 1 one row of each kind remains, the one that belongs to motif 3. With
// no motif left, value(0) gives 0, which is reported as "motif 3 gone" instead of reading past the
// end of the list.
QString treeDeleted()
{
    return expectCount("motifs " + idsText(storedMotifIds()), storedMotifIds().size(), 1)
           + expectCount("codings of " + idsText(referredMotifs<Highlight>()),
                         referredMotifs<Highlight>().size(), 1)
           + expectCount("links of " + idsText(referredMotifs<MotifGroup>()),
                         referredMotifs<MotifGroup>().size(), 1)
           + expectCount("keys of " + idsText(referredMotifs<MotifShortcutKey>()),
                         referredMotifs<MotifShortcutKey>().size(), 1)
           + (storedMotifIds().value(0) == 3 ? QString() : QStringLiteral("motif 3 gone"));
}

// Merging 1 into 2: 2 alone in answer 1/1 (two codings that overlap each other), both in 1/2 (one
// overlapping pair, one touching pair), 1 alone in 2/1, and motif 3 in 2/2. Motif 4 under 1 with
// child 5, motif 6 under 2; 1 and 4 each with a link and a key.
void buildMerge()
{
    // These three calls use up the ids 4, 5 and 6, so the merged motif gets 7, the id that
    // merged() looks up. Storing another motif here would shift that number.
    QCOMPARE(storeMotif(1, QStringLiteral("Four")), 4);
    QCOMPARE(storeMotif(4, QStringLiteral("Five")), 5);
    QCOMPARE(storeMotif(2, QStringLiteral("Six")), 6);
    // Colour and position are set on motif 2 alone, to values that are easy to recognise, so that
    // merged() can tell that the new motif takes them from the motif merged into and not from
    // motif 1.
    Motif second = TPJFile::instance()->motif(2);
    second.setColor(QColor(QStringLiteral("#102030")));
    second.setX(77);
    second.setY(88);
    TPJFile::instance()->saveMotif(second);
    // In answer 1/2, a1 [0,10) overlaps b3 [5,20), while a2 [30,40) and b4 [40,50) only touch at
    // 40. The different authors show afterwards which coding survived.
    storeCodings({coding(2, 1, 1, 0, 10, "b1"), coding(2, 1, 1, 5, 15, "b2"),
                  coding(1, 1, 2, 0, 10, "a1"), coding(2, 1, 2, 5, 20, "b3"),
                  coding(1, 1, 2, 30, 40, "a2"), coding(2, 1, 2, 40, 50, "b4"),
                  coding(1, 2, 1, 3, 8, "a3"), coding(3, 2, 2, 0, 5, "c"),
                  coding(4, 2, 2, 10, 20, "d"), coding(5, 2, 2, 30, 40, "e")});
    const Group group(IdManager::instance()->nextGroupId(), QStringLiteral("G"));
    TPJFile::instance()->saveGroup(group);
    settle();
    storeLink(group.groupId(), 1);
    storeLink(group.groupId(), 4);
    storeKey(QStringLiteral("A"), 1);
    storeKey(QStringLiteral("D"), 4);
}

// Collects every deviation instead of stopping at the first, so one failure shows the whole
// picture. An empty text means the merge came out as expected.
QString merged()
{
    TPJFile *session = TPJFile::instance();
    const Motif m = session->motif(7);
    QStringList wrong;
    // Motifs 1 and 2 are both replaced by the new motif 7; neither is reused for the result.
    if (storedMotifIds() != QList<int>{3, 4, 5, 6, 7})
        wrong << "motifs " + idsText(storedMotifIds());
    if (m.title() != QStringLiteral("Merged") || m.parentMotifId() != -1
        || m.color() != QColor(QStringLiteral("#102030")) || m.x() != 77 || m.y() != 88)
        wrong << QStringLiteral("merged motif %1 under %2").arg(m.title()).arg(m.parentMotifId());
    // The direct children of both merged motifs move to 7: motif 4 from under 1 and motif 6 from
    // under 2. Motif 5 is a grandchild and stays under 4.
    if (session->motif(4).parentMotifId() != 7 || session->motif(6).parentMotifId() != 7
        || session->motif(5).parentMotifId() != 4)
        wrong << QStringLiteral("children not under the merged motif");
    // Actual ranges on the left, expected ones on the right. In 1/2 the overlapping pair becomes
    // [0,20) under the author of the coding that starts first, a1, and the touching pair stays two
    // codings. In 1/1 both codings already belonged to motif 2, so their overlap [5,10) is left as
    // it was.
    const QList<QPair<QStringList, QStringList>> codings{{codingRanges(7, 1, 1),
                                                          {"[0,10) b1", "[5,15) b2"}},
                                                         {codingRanges(7, 1, 2),
                                                          {"[0,20) a1", "[30,40) a2", "[40,50) b4"}},
                                                         {codingRanges(7, 2, 1), {"[3,8) a3"}},
                                                         {codingRanges(3, 2, 2), {"[0,5) c"}},
                                                         {codingRanges(4, 2, 2), {"[10,20) d"}},
                                                         {codingRanges(5, 2, 2), {"[30,40) e"}}};
    for (const auto &pair : codings) {
        if (pair.first != pair.second)
            wrong << pair.first.join(QLatin1Char(' '));
    }
    // Ten codings were stored and one overlapping pair became one, which leaves nine. The total
    // catches stray rows that the ranges above would miss, such as codings still held by motif 1
    // or 2.
    if (referredMotifs<Highlight>().size() != 9)
        wrong << "codings of " + idsText(referredMotifs<Highlight>());
    // The link and the key of motif 1 go away with it and are not handed on to motif 7; those of
    // motif 4 stay, since that motif is only moved.
    if (referredMotifs<MotifGroup>() != QList<int>{4}
        || referredMotifs<MotifShortcutKey>() != QList<int>{4})
        wrong << QStringLiteral("links and keys of %1 / %2")
                     .arg(idsText(referredMotifs<MotifGroup>()),
                          idsText(referredMotifs<MotifShortcutKey>()));
    return wrong.join(QStringLiteral("; "));
}

// Motif 1 "Interview" with two codings in 1/1 and one in 2/2, and a child with a coding.
void buildDuplicate()
{
    // The title is set because the copy's title is built from it: "Interview" becomes "Interview
    // Duplicate".
    Motif interview = TPJFile::instance()->motif(1);
    interview.setTitle(QStringLiteral("Interview"));
    TPJFile::instance()->saveMotif(interview);
    // The child takes id 4, so the copy gets 5. Its coding is there to show that a duplicate
    // leaves children and their codings out.
    QCOMPARE(storeMotif(1, QStringLiteral("Child")), 4);
    storeCodings({coding(1, 1, 1, 0, 10, "x"), coding(1, 1, 1, 20, 30, "y"),
                  coding(1, 2, 2, 5, 9, "z"), coding(4, 2, 2, 0, 4, "w")});
}

QString duplicated()
{
    const Motif copy = TPJFile::instance()->motif(5);
    if (storedMotifIds() != QList<int>{1, 2, 3, 4, 5})
        return "motifs " + idsText(storedMotifIds());
    // The copy is a top-level motif. buildDuplicate leaves four motifs listed, one more than the
    // cases for added motifs have, and the expected colour differs from theirs accordingly.
    if (copy.title() != QStringLiteral("Interview Duplicate") || copy.parentMotifId() != -1
        || copy.color() != QColor(QStringLiteral("#E120E1")))
        return QStringLiteral("copy %1 under %2 in %3")
            .arg(copy.title())
            .arg(copy.parentMotifId())
            .arg(copy.color().name());
    // The copy holds the same ranges with their original authors x, y and z, and motif 1 must
    // still have both of its codings in 1/1, so they are copied and not moved.
    if (codingRanges(5, 1, 1) != QStringList{"[0,10) x", "[20,30) y"}
        || codingRanges(5, 2, 2) != QStringList{"[5,9) z"} || codingRanges(1, 1, 1).size() != 2)
        return QStringLiteral("codings ") + idsText(referredMotifs<Highlight>());
    // Four codings before, plus the three of motif 1 copied, give seven. An eighth would mean that
    // the child's coding was copied as well.
    return expectCount("codings", referredMotifs<Highlight>().size(), 7);
}

// Runs one statement on a closed project file with the sqlite3 program.
bool sqlite(const QString &file, const QString &statement)
{
    // The file and the statement are passed as separate arguments without a shell, so quotes in
    // the statement need no further escaping. The result is false if the program can't be started,
    // takes longer than ten seconds or exits with an error.
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, statement});
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

} // namespace

// Qt Test calls init() before each test function and again before each data row, so each case
// starts on a project of its own and may count on 4 as the next motif id.
class MotifCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void palette();
    void roundTrip_data();
    void roundTrip();
    void discarded_data();
    void discarded();
    void deleteTreeOneBatch();
    void deleteStoredCycle();
    void codeIntoNewMotif();
    void codeIntoNewMotifInvalidCoding();
    void managerMethods();
    void recordedPairs();

private:
    // Pushes the command and undoes and redoes it twice, checking the stored rows each time.
    void roundTripOf(UndoManager &manager, const std::function<void()> &push, const DoneCheck &done)
    {
        // The four parts are the action to push, the snapshot to compare, the check of the done
        // state and the invariant check. The last one ignores its argument because the invariant
        // has to hold in the done and the undone state alike.
        checkRoundTrip(manager, {push, wholeState, done, [this](bool) { checkInvariant(); }});
    }
    void checkInvariant();

    // Shared by all cases: started once in initTestCase, moved on to the next project in init, and
    // its directory also takes the file that deleteStoredCycle writes.
    FreshProjects m_projects;
};

void MotifCommandsTest::initTestCase()
{
    QVERIFY(m_projects.start());
}

void MotifCommandsTest::init()
{
    QVERIFY(m_projects.openNext());
    // The cases name motifs by number and expect new ones from 4 on, so a different starting set
    // has to fail here and not later with a misleading message.
    QCOMPARE(storedMotifIds(), (QList<int>{1, 2, 3}));
    // Three top-level motifs without keys; each case adds what it needs.
    reparent(3, -1);
    TPJFile *session = TPJFile::instance();
    for (const MotifShortcutKey &binding : session->getMotifShortcutKeyModel()->items())
        session->deleteMotifShortcutKey(binding);
    settle();
    // treeDeleted and merged look at every stored key, not just those of the motifs involved, so a
    // key left over from the generated project would spoil their results.
    QCOMPARE(session->getMotifShortcutKeyModel()->rowCount(), 0);
    VERIFY_PROJECT_INVARIANT();
}

void MotifCommandsTest::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void MotifCommandsTest::checkInvariant()
{
    checkNoBreaches(projectInvariantBreaches());
}

void MotifCommandsTest::palette()
{
    // The listed counts 0, 8 and 16 share one colour, so the palette starts again after eight
    // motifs.
    for (int listed : {0, 8, 16})
        QCOMPARE(AddMotifCommand::paletteColor(listed), QColor(QStringLiteral("#E1E120")));
    // Three motifs are listed.
    AddMotifCommand command(0, QString(), 0, 0, TPJFile::instance());
    // The command is only constructed and never pushed: the colour is already chosen at that
    // point, from the number of motifs listed.
    QCOMPARE(command.motif().color(), QColor(QStringLiteral("#8120E1")));
}

// The makers only run inside roundTrip(), after init() has opened the project for that row.
// Nothing here may touch the session outside a lambda, because this function runs once, before the
// rows.
void MotifCommandsTest::roundTrip_data()
{
    QTest::addColumn<CommandMaker>("make");
    QTest::addColumn<DoneCheck>("done");

    QTest::addRow("added, parent 0 stored as -1") << CommandMaker([](TPJFile *file) {
        return new AddMotifCommand(0, QStringLiteral("New"), 15, 25, file);
    }) << DoneCheck([] {
        const Motif added = TPJFile::instance()->motif(4);
        return (added.parentMotifId() == -1 && added.title() == QStringLiteral("New")
                && added.color() == QColor(QStringLiteral("#8120E1"))
                && added.author() == QStringLiteral("ann") && added.x() == 15 && added.y() == 25)
                   ? QString()
                   : QStringLiteral("stored: %1 parent %2")
                         .arg(added.title())
                         .arg(added.parentMotifId());
    });
    // The value comes with id 0 and author "bob" but is stored as motif 4 by "ann": the command
    // assigns the id and the current author, and keeps the given colour and parent.
    QTest::addRow("value added with its colour, under a parent") << CommandMaker([](TPJFile *file) {
        return new AddMotifCommand(Motif(0, 2, QColor(QStringLiteral("#123456")),
                                         QStringLiteral("Kept"), QStringLiteral("d"), QDateTime(),
                                         QStringLiteral("bob"), 1, 2),
                                   file);
    }) << DoneCheck([] {
        const Motif added = TPJFile::instance()->motif(4);
        return (added.parentMotifId() == 2 && added.color() == QColor(QStringLiteral("#123456"))
                && added.author() == QStringLiteral("ann"))
                   ? QString()
                   : QStringLiteral("stored: colour %1 author %2")
                         .arg(added.color().name(), added.author());
    });
    // A default QColor is invalid, and the command then picks the palette colour for three listed
    // motifs, the same one as in the first row.
    QTest::addRow("value added without colour") << CommandMaker([](TPJFile *file) {
        return new AddMotifCommand(Motif(0, -1, QColor(), QStringLiteral("Plain"), QString(),
                                         QDateTime(), QString(), 1, 2),
                                   file);
    }) << DoneCheck([] {
        return TPJFile::instance()->motif(4).color() == QColor(QStringLiteral("#8120E1"))
                   ? QString()
                   : TPJFile::instance()->motif(4).color().name();
    });
    QTest::addRow("title changed") << CommandMaker([](TPJFile *file) {
        Motif changed = file->motif(2);
        changed.setTitle(QStringLiteral("Renamed"));
        return new UpdateMotifCommand(changed, file);
    }) << DoneCheck([] {
        return TPJFile::instance()->motif(2).title() == QStringLiteral("Renamed")
                   ? QString()
                   : TPJFile::instance()->motif(2).title();
    });
    QTest::addRow("re-parented") << CommandMaker([](TPJFile *file) {
        Motif changed = file->motif(3);
        changed.setParentMotifId(1);
        return new UpdateMotifCommand(changed, file);
    }) << DoneCheck([] {
        return expectCount("parent", TPJFile::instance()->motif(3).parentMotifId(), 1);
    });
    // The tree is built inside the maker, so it exists before the round trip takes its first
    // snapshot, and undo has to lead back to the full tree, not to the three bare motifs.
    QTest::addRow("deleted with its tree") << CommandMaker([](TPJFile *file) {
        buildTree();
        return new DeleteMotifCommand(1, file);
    }) << DoneCheck(treeDeleted);
    QTest::addRow("merged") << CommandMaker([](TPJFile *file) {
        buildMerge();
        return new MergeMotifsCommand(1, 2, QStringLiteral("Merged"), file);
    }) << DoneCheck(merged);
    QTest::addRow("duplicated") << CommandMaker([](TPJFile *file) {
        buildDuplicate();
        return new DuplicateMotifCommand(1, file);
    }) << DoneCheck(duplicated);
}

void MotifCommandsTest::roundTrip()
{
    QFETCH(CommandMaker, make);
    QFETCH(DoneCheck, done);
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    FileManipulationCommand *command = make(session);
    // A QCOMPARE that fails in a helper such as buildTree returns from that helper only. Without
    // this check the round trip would go on with a half-built project.
    if (QTest::currentTestFailed())
        return;
    // The push must be accepted; the rows for commands that are refused are in discarded_data.
    roundTripOf(
        manager, [&] { QVERIFY(manager.pushIfValidOrDelete(command)); }, done);
}

void MotifCommandsTest::discarded_data()
{
    QTest::addColumn<CommandMaker>("make");
    QTest::addRow("unchanged motif")
        << CommandMaker([](TPJFile *file) { return new UpdateMotifCommand(file->motif(2), file); });
    // The title is changed as well, so the command can't be turned down merely because nothing
    // differs; what counts here is the unknown id.
    QTest::addRow("motif not listed") << CommandMaker([](TPJFile *file) {
        Motif missing = file->motif(2);
        missing.setMotifId(4711);
        missing.setTitle(QStringLiteral("x"));
        return new UpdateMotifCommand(missing, file);
    });
    QTest::addRow("itself as parent") << CommandMaker([](TPJFile *file) {
        Motif changed = file->motif(2);
        changed.setParentMotifId(2);
        return new UpdateMotifCommand(changed, file);
    });
    // Motif 2 is a child of 1, so putting 1 under 2 would close a cycle.
    QTest::addRow("a descendant as parent") << CommandMaker([](TPJFile *file) {
        reparent(2, 1);
        Motif changed = file->motif(1);
        changed.setParentMotifId(2);
        return new UpdateMotifCommand(changed, file);
    });
    // Builds the chain 1, 2, 3, which is three levels deep. Hanging the new motif under 3 would
    // make it the fourth level.
    QTest::addRow("a fourth level") << CommandMaker([](TPJFile *file) {
        reparent(2, 1);
        reparent(3, 2);
        const int fourth = storeMotif(-1, QStringLiteral("Four"));
        Motif changed = file->motif(fourth);
        changed.setParentMotifId(3);
        return new UpdateMotifCommand(changed, file);
    });
    QTest::addRow("delete of an unlisted id")
        << CommandMaker([](TPJFile *file) { return new DeleteMotifCommand(4711, file); });
    // Motif 2 sits under 3, and motif 1 has the child 4 with the child 5. The merged motif would
    // take the place of 2, giving the chain 3, merged, 4, 5, which is four levels.
    QTest::addRow("merge onto a fourth level") << CommandMaker([](TPJFile *file) {
        reparent(2, 3);
        storeMotif(storeMotif(1, QStringLiteral("Four")), QStringLiteral("Five"));
        return new MergeMotifsCommand(1, 2, QStringLiteral("M"), file);
    });
    QTest::addRow("merge with an unlisted id") << CommandMaker(
        [](TPJFile *file) { return new MergeMotifsCommand(4711, 2, QStringLiteral("M"), file); });
    QTest::addRow("merge with itself") << CommandMaker(
        [](TPJFile *file) { return new MergeMotifsCommand(2, 2, QStringLiteral("M"), file); });
    QTest::addRow("duplicate of an unlisted id")
        << CommandMaker([](TPJFile *file) { return new DuplicateMotifCommand(4711, file); });
}

void MotifCommandsTest::discarded()
{
    QFETCH(CommandMaker, make);
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    // make() runs before checkDiscarded is entered, so the parents that some makers change belong
    // to the state that must stay untouched.
    checkDiscarded(manager, make(session), wholeState);
}

void MotifCommandsTest::deleteTreeOneBatch()
{
    buildTree();
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    // Both spies are set up after buildTree, so they count only the batches of the delete and its
    // undo.
    QSignalSpy opened(session->operationManager(), &BatchOperationManager::aboutToBatchUpdateMotifs);
    QSignalSpy closed(session->operationManager(),
                      &BatchOperationManager::batchUpdateMotifsFinished);
    manager.deleteMotif(1);
    // Four motifs go, 1, 2, 4 and 5, yet there is one entry on the stack and one opened and closed
    // batch.
    QCOMPARE(manager.count(), 1);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(closed.count(), 1);
    settle();
    // Undo saves each motif before the bindings that refer to it are stored again.
    QStringList order;
    // The lambdas write to the local list, but their context is the test object, which outlives
    // this function. They must therefore be disconnected before returning, or a later case would
    // write to a list that no longer exists.
    connect(session, &TPJFile::motifUpdated, this,
            [&order](int motifId) { order.append(QStringLiteral("motif %1").arg(motifId)); });
    MotifShortcutKeyModel *keys = session->getMotifShortcutKeyModel();
    connect(keys, &QAbstractItemModel::rowsInserted, this,
            [&order, keys](const QModelIndex &, int first, int last) {
                for (int row = first; row <= last; ++row)
                    order.append(QStringLiteral("key of %1").arg(keys->items().at(row).motifId()));
            });
    manager.undo();
    // The spies keep counting, so two means that the undo ran in exactly one further batch.
    QCOMPARE(opened.count(), 2);
    QCOMPARE(closed.count(), 2);
    QVERIFY(!session->operationManager()->isMotifsBatchUpdate());
    // indexOf answers -1 for an entry that never came, so a missing key fails the comparison by
    // itself. The last condition makes sure that motif 4 was really reported, since any key
    // position would be greater than -1.
    QVERIFY2(order.indexOf(QStringLiteral("key of 1")) > order.indexOf(QStringLiteral("motif 1"))
                 && order.indexOf(QStringLiteral("key of 4"))
                        > order.indexOf(QStringLiteral("motif 4"))
                 && order.indexOf(QStringLiteral("motif 4")) >= 0,
             qPrintable(order.join(QStringLiteral(", "))));
    disconnect(session, nullptr, this, nullptr);
    disconnect(keys, nullptr, this, nullptr);
}

void MotifCommandsTest::deleteStoredCycle()
{
    // A project whose motifs 1 and 2 are each other's parent, written into the closed file; 3 is
    // generated under 2.
    const QString path = m_projects.dir().filePath(QStringLiteral("cycle.tpj"));
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 1;
    size.questions = 1;
    size.motifs = 3;
    const QJsonObject info = generateTestProject(path, size);
    // The cycle is written with plain SQL because an UpdateMotifCommand that sets a descendant as
    // parent is discarded, as discarded_data shows.
    QVERIFY(sqlite(path, QStringLiteral("update tbl_motif set \"parentMotifId\" = 2 where "
                                        "\"motifId\" = 1; update tbl_motif set \"parentMotifId\" "
                                        "= 1 where \"motifId\" = 2")));
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->openProject(info, false, QString(), false, true));
    settle();
    // Opening the project must leave the cycle in place; otherwise the delete below would only see
    // an ordinary tree.
    QCOMPARE(session->motif(1).parentMotifId(), 2);
    UndoManager manager(session);
    // Collecting the motifs to delete has to end although 1 leads to 2 and 2 back to 1. The round
    // trip also demands that undo restores the cycle exactly as stored.
    roundTripOf(
        manager, [&] { manager.deleteMotif(1); },
        // Motif 3 hangs under 2.
        [] {
            return storedMotifIds().isEmpty()
                       ? QString()
                       : QStringLiteral("left: ") + idsText(storedMotifIds());
        });
}

void MotifCommandsTest::codeIntoNewMotif()
{
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    // The id is taken beforehand so that the coding can name its motif before either of them is
    // stored.
    const int id = IdManager::instance()->nextMotifId();
    const Motif motif(id, -1, QColor(), QStringLiteral("Dropped"), QString(), QDateTime(),
                      QString(), 5, 5);
    roundTripOf(
        manager, [&] { manager.addHighlightToNewMotif(coding(id, 1, 2, 3, 9), motif); },
        [id] {
            return expectCount("motif", TPJFile::instance()->motif(id).motifId(), id)
                   + (codingRanges(id, 1, 2) == QStringList{QStringLiteral("[3,9) ann")}
                          ? QString()
                          : codingRanges(id, 1, 2).join(QLatin1Char(' ')));
        });
    // Motif and coding form one entry, so a single undo removes both.
    QCOMPARE(manager.count(), 1);
    // The round trip leaves the command undone, which is why its text is read as the redo text.
    QCOMPARE(manager.redoText(), QStringLiteral("Code into new Motif."));
}

void MotifCommandsTest::codeIntoNewMotifInvalidCoding()
{
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    // With id 0 the motif is given the next free id, 4, when it is added.
    const Motif motif(0, -1, QColor(), QStringLiteral("Dropped"), QString(), QDateTime(), QString(),
                      5, 5);
    // The 0 in the coding's answer makes the coding invalid. The motif is stored all the same, no
    // coding is, and the user still gets a single undo entry with the same text.
    roundTripOf(
        manager, [&] { manager.addHighlightToNewMotif(coding(4, 0, 2, 3, 9), motif); },
        [] {
            return idsText(storedMotifIds()) == QStringLiteral("1,2,3,4")
                       ? expectCount("codings", referredMotifs<Highlight>().size(), 0)
                       : idsText(storedMotifIds());
        });
    QCOMPARE(manager.count(), 1);
    QCOMPARE(manager.redoText(), QStringLiteral("Code into new Motif."));
}

void MotifCommandsTest::managerMethods()
{
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    QSignalSpy canUndo(&manager, &UndoManager::canUndoChanged);
    manager.addMotif({{QStringLiteral("parentMotifId"), 2},
                      {QStringLiteral("title"), QStringLiteral("Child")},
                      {QStringLiteral("x"), 7},
                      {QStringLiteral("y"), 8}});
    settle();
    const Motif added = session->motif(4);
    QCOMPARE(added.parentMotifId(), 2);
    QCOMPARE(added.title(), QStringLiteral("Child"));
    QCOMPARE(QPoint(added.x(), added.y()), QPoint(7, 8));
    // An empty map is accepted: the motif is added at the top level, with -1 as its parent.
    manager.addMotif({});
    settle();
    QCOMPARE(session->motif(5).parentMotifId(), -1);
    QCOMPARE(manager.count(), 2);

    Motif renamed = session->motif(4);
    renamed.setTitle(QStringLiteral("Renamed"));
    manager.updateMotif(renamed, QVariantList{1, 2});
    QCOMPARE(manager.count(), 3);
    // Without an id: nothing, and nothing emitted.
    const int emitted = canUndo.count();
    // The spy is compared with the count taken just before, because the earlier pushes may have
    // emitted too.
    renamed.setMotifId(0);
    manager.updateMotif(renamed);
    QCOMPARE(canUndo.count(), emitted);
    // Unchanged, and an unlisted delete: nothing pushed.
    manager.updateMotif(session->motif(1));
    manager.deleteMotif(4711);
    QCOMPARE(manager.count(), 3);
    manager.deleteMotif(4);
    QCOMPARE(manager.count(), 4);
    settle();
    VERIFY_PROJECT_INVARIANT();
    // Motif 4 was added, renamed and deleted again, so only motif 5 remains beside the first
    // three.
    QCOMPARE(storedMotifIds(), (QList<int>{1, 2, 3, 5}));
}

void MotifCommandsTest::recordedPairs()
{
    buildMerge();
    TPJFile *session = TPJFile::instance();
    using Pairs = QList<BatchOperationManager::Pair>;
    // Answers 1/1, 1/2, 2/1, 2/2 in order: from the first with codings to create on.
    MergeMotifsCommand merge(1, 2, QStringLiteral("M"), session);
    // The last answer, 2/2, is listed although neither motif 1 nor motif 2 has a coding there:
    // from the first affected answer on, the following ones are recorded too.
    QCOMPARE(merge.pairs(), (Pairs{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
    // In 1/1 only motif 2 has codings, and it takes no part in this merge, so the list starts at
    // 1/2, where motif 1 has its first one. The earlier command was never pushed, so the stored
    // rows are still those of buildMerge.
    MergeMotifsCommand lateMerge(1, 3, QStringLiteral("M"), session);
    QCOMPARE(lateMerge.pairs(), (Pairs{{1, 2}, {2, 1}, {2, 2}}));
    // Only answers with two codings or more.
    DuplicateMotifCommand duplicate(2, session);
    // Motif 2 has two codings in 1/1, [0,10) and [5,15), and two in 1/2, [5,20) and [40,50), and
    // none in the other answers.
    QCOMPARE(duplicate.pairs(), (Pairs{{1, 1}, {1, 2}}));
}

QTEST_MAIN(MotifCommandsTest)
#include "tst_motifcommands.moc"
