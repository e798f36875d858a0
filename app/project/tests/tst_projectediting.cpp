// Editing a project document in memory: adding codings and memos, deleting a source, renumbering
// ids with every reference following, folding motifs, and the merger's source comparison and new
// titles. The lines written on the way are compared exactly.

#include "projectfixture.h"
#include "projectmerger.h"
#include "testprogram.h"

#include <QtTest>

#include <functional>
#include <random>

namespace {

// A project with two sources (1 and 3) whose answers, codings, memos and links name them, and
// motifs, groups and keys that refer to each other.
std::unique_ptr<Project> referencedProject()
{
    // The entities below are chosen so that each renumbering row has something to move: sources 1
    // and 3 for a collision, motif 4 as the child of 2, and groups 2, 3 and 5, where 4 is free.
    ProjectFixture f;
    f.source(1, QStringLiteral("one")).source(3, QStringLiteral("three"));
    f.answer(1, 1, 1, QStringLiteral("text of one")).answer(2, 3, 1, QStringLiteral("text of three"));
    f.motif(2, QStringLiteral("Theme")).motif(4, QStringLiteral("Child"), 2);
    // The last two numbers are start and length, so coding 12 covers [5, 7). Codings 10 and 11
    // carry motif 2 and coding 12 carries its child 4; the expected lines that list coding ids
    // depend on this split.
    f.coding(10, 1, 1, 2, 0, 4).coding(11, 3, 1, 2, 0, 4).coding(12, 3, 1, 4, 5, 2);
    f.memo(7, 3, 1, QStringLiteral("memo of three"), 0, 4);
    f.key(1, QStringLiteral("Married")).value(1, 1, QStringLiteral("Yes"));
    f.link(1, 1, 1, 1).link(2, 3, 1, 1);
    f.group(2, QStringLiteral("two"))
        .group(3, QStringLiteral("three"))
        .group(5, QStringLiteral("five"));
    f.member(1, 2, 2).member(2, 3, 4).member(3, 5, 2);
    f.shortcut(QStringLiteral("A"), 4);
    // The project is a member of the local fixture, so a plain return would try to copy the
    // unique_ptr and fail to compile. The move hands ownership to the caller.
    return std::move(f.project);
}

// Every relation of the project named by titles and texts, so that renumberings leave it equal.
QStringList relations(const Project &p)
{
    // A lookup that finds nothing gives "-", so a reference that breaks during an edit changes the
    // text and the comparison fails. Two entities of one kind must not share a title here, or a
    // reference that moved from one to the other would go unseen.
    const auto title = [&p](int id) {
        const Source *s = p.source(id);
        return s ? s->title() : QStringLiteral("-");
    };
    const auto motif = [&p](int id) {
        const Motif *m = p.motif(id);
        return m ? m->title() : QStringLiteral("-");
    };
    const auto question = [&p](int id) {
        const Question *q = p.question(id);
        return q ? q->question() : QStringLiteral("-");
    };
    const auto group = [&p](int id) {
        const Group *g = p.group(id);
        return g ? g->title() : QStringLiteral("-");
    };
    // Entries follow the order of the lists, so a renumbering that reordered a list would also
    // show up as a difference. Ids are left out, except the link's own, because they are what the
    // edits change.
    QStringList named;
    for (const QuestionAnswer &a : p.answerList)
        named << QStringLiteral("answer %1: %2 / %3")
                     .arg(a.textAnswer(), title(a.sourceId()), question(a.questionId()));
    // The numbers go in first and the titles together in one last arg call. With one call for each
    // title, a marker such as %1 inside a title would be filled by the next argument.
    for (const Highlight &h : p.highlightList)
        named << QStringLiteral("coding [%1, %2): %3 / %4 / %5")
                     .arg(h.start())
                     .arg(h.end())
                     .arg(title(h.sourceId()), question(h.questionId()), motif(h.motifId()));
    for (const Memo &m : p.memoList)
        named << QStringLiteral("memo %1: %2 / %3")
                     .arg(m.content(), title(m.sourceId()), question(m.questionId()));
    for (const SourceMetadata &l : p.sourceMetadataList) {
        const SourceMetadataKey *k = p.sourceMetadataKey(l.keyId());
        const SourceMetadataValue *v = p.sourceMetadataValue(l.valueId());
        named << QStringLiteral("link %1: %2 / %3 / %4")
                     .arg(l.getId())
                     .arg(title(l.sourceId()), k ? k->key() : QStringLiteral("-"),
                          v ? v->value().toString() : QStringLiteral("-"));
    }
    for (const SourceMetadataValue &v : p.sourceMetadataValueList) {
        const SourceMetadataKey *k = p.sourceMetadataKey(v.keyId());
        named << QStringLiteral("value %1: %2")
                     .arg(v.value().toString(), k ? k->key() : QStringLiteral("-"));
    }
    // A motif without a parent gives "-" here both before and after an edit, so root motifs
    // compare equal as well.
    for (const Motif &m : p.motifList)
        named << QStringLiteral("motif %1: %2").arg(m.title(), motif(m.parentMotifId()));
    for (const MotifGroup &l : p.motifGroupList)
        named << QStringLiteral("member: %1 / %2").arg(group(l.groupId()), motif(l.motifId()));
    for (const MotifShortcutKey &k : p.motifShortcutKeyList)
        named << QStringLiteral("key %1: %2").arg(k.shortcutKey(), motif(k.motifId()));
    return named;
}

// Keeps the order of the list, so callers can check positions as well as ids.
template<typename T>
QList<int> idList(const QList<T> &list)
{
    QList<int> ids;
    for (const T &item : list)
        ids.append(item.getId());
    return ids;
}

// The set drops repeated ids, so its size falls below that of the list as soon as two entities
// share one: ids 1, 3, 3 give a set of 2 against a list of 3.
template<typename T>
bool uniqueIds(const QList<T> &list)
{
    const QList<int> ids = idList(list);
    return QSet<int>(ids.cbegin(), ids.cend()).size() == ids.size();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data is not a test but fills the table for the slot of the same name, which then runs once for
// each row. Each test builds its own project, so none depends on what another left behind.
class TestProjectEditing : public QObject
{
    Q_OBJECT

private slots:
    void renumbering_data();
    void renumbering();
    void randomRenumberingsKeepEveryReference();
    void addingCodings_data();
    void addingCodings();
    void wideningKeepsATitleWithPlaceMarkers();
    void addingMemos();
    void deletingSourcesAndFoldingMotifs();
    void sourceCollisions_data();
    void sourceCollisions();
};

using Edit = std::function<QString(Project &)>;
// Lets a std::function travel through the QVariant-like storage of the test table; addColumn and
// QFETCH do not accept the type without it.
Q_DECLARE_METATYPE(Edit)

void TestProjectEditing::renumbering_data()
{
    // The values of a row must follow in the order and with the types of these columns. The edit
    // is stored as a function and called only in the test, on a project fresh for that row.
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("lines");
    // Names the list whose ids are compared after the edit; the test looks it up by this text.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<int>>("ids");

    // The occupant of id 1 steps aside to 1 + 1000 before source 3 takes its place; the other
    // order would leave two sources with id 1 for a moment and mix up their references. The ids
    // are listed by position, so the source that was first now has 1001.
    QTest::addRow("source onto a taken id")
        << Edit([](Project &p) { return p.changeSourceId(3, 1).title(); })
        << QStringLiteral("three")
        << QStringList{QStringLiteral("source id changed from 1 to 1001"),
                       QStringLiteral("source id changed from 3 to 1")}
        << QStringLiteral("sources") << QList<int>{1001, 1};
    // Only the unbroken run from the target on moves: 3 goes to the free 4, then 2 to 3, and then
    // 5 takes 2. Starting with 2 would put it on the id that 3 still holds.
    QTest::addRow("groups move up by one, the highest first")
        << Edit([](Project &p) { return p.changeGroupId(5, 2).title(); }) << QStringLiteral("five")
        << QStringList{QStringLiteral("group id changed from 3 to 4"),
                       QStringLiteral("group id changed from 2 to 3"),
                       QStringLiteral("group id changed from 5 to 2")}
        << QStringLiteral("groups") << QList<int>{3, 4, 2};
    // Moving occupant 1 up by one would put it on 2, which the group being renumbered still holds,
    // so it goes on to 3.
    QTest::addRow("an occupant never lands on the old id")
        << Edit([](Project &p) { return p.changeGroupId(2, 1).title(); }) << QStringLiteral("two")
        << QStringList{QStringLiteral("group id changed from 1 to 3"),
                       QStringLiteral("group id changed from 2 to 1")}
        << QStringLiteral("groups listed 2, 1") << QList<int>{1, 3};
    QTest::addRow("memo to itself")
        << Edit([](Project &p) { return p.changeMemoId(7, 7).content(); })
        << QStringLiteral("memo of three") << QStringList() << QStringLiteral("memos")
        << QList<int>{7};
    // A missing id changes nothing and writes nothing; the returned memo has the id -1 by which a
    // caller can tell.
    QTest::addRow("memo that is not there")
        << Edit([](Project &p) { return QString::number(p.changeMemoId(8, 9).getId()); })
        << QStringLiteral("-1") << QStringList() << QStringLiteral("memos") << QList<int>{7};
    // After the line for the motif come the ids of the codings that carried it, 10 and 11. Coding
    // 12 belongs to the child motif 4 and is not listed, though the child's parent reference must
    // follow to 5.
    QTest::addRow("motif writes its codings")
        << Edit([](Project &p) { return p.changeMotifId(2, 5).title(); }) << QStringLiteral("Theme")
        << QStringList{QStringLiteral("motif id changed from 2 to 5"), QStringLiteral("10"),
                       QStringLiteral("11")}
        << QStringLiteral("motifs") << QList<int>{5, 4};
    // The occupant 11 moves to 1011 as a source would, but neither this move nor the requested one
    // writes a line.
    QTest::addRow("coding without a line")
        << Edit([](Project &p) { return QString::number(p.changeHighlightId(10, 11).start()); })
        << QStringLiteral("0") << QStringList() << QStringLiteral("codings")
        << QList<int>{11, 1011, 12};
}

// Each renumbering writes its lines, gives the entity the new id, and every relation stays.
void TestProjectEditing::renumbering()
{
    QFETCH(Edit, edit);
    QFETCH(QString, result);
    QFETCH(QStringList, lines);
    QFETCH(QString, list);
    QFETCH(QList<int>, ids);
    std::unique_ptr<Project> project = referencedProject();
    // This row needs group 2 listed ahead of group 1. The members are replaced along with the
    // groups, and both before the relations are recorded, so that the recorded state is the one
    // the edit starts from.
    if (list == QLatin1String("groups listed 2, 1")) {
        project->groupList = {Group(2, QStringLiteral("two")), Group(1, QStringLiteral("one"))};
        project->motifGroupList = {MotifGroup(1, 2, 2), MotifGroup(2, 1, 4)};
    }
    const QStringList before = relations(*project);
    // Created after the setup, so that the comparison concerns the lines of the edit.
    CapturedLines captured;
    // The edit runs inside this comparison, so the checks below must stay after it. Its text is
    // read from the returned entity, which shows that the call hands back the renumbered one and
    // not the occupant.
    QCOMPARE(edit(*project), result);
    QCOMPARE(captured.lines(), lines);
    QCOMPARE(relations(*project), before);
    // Built after the edit, since the ids are copied out at this point. A name that is not in the
    // table would give an empty list, and because each row expects at least one id, a mistyped
    // name fails.
    const QHash<QString, QList<int>> lists{{QStringLiteral("sources"), idList(project->sourceList)},
                                           {QStringLiteral("groups"), idList(project->groupList)},
                                           {QStringLiteral("groups listed 2, 1"),
                                            idList(project->groupList)},
                                           {QStringLiteral("memos"), idList(project->memoList)},
                                           {QStringLiteral("motifs"), idList(project->motifList)},
                                           {QStringLiteral("codings"),
                                            idList(project->highlightList)}};
    QCOMPARE(lists.value(list), ids);
}

// Ten thousand renumberings of every kind that others refer to, onto free, taken and missing
// ids: ids stay unique in each list and every reference names the entity it named before.
void TestProjectEditing::randomRenumberingsKeepEveryReference()
{
    std::unique_ptr<Project> project = referencedProject();
    Project &p = *project;
    // Adds a third source, a second key with its own value and link, and a motif below motif 4, so
    // that parents form a chain of three and wrong references have more places to go. The new
    // titles and texts differ from the existing ones, as the comparison by name requires.
    p.addSource(Source(5, QStringLiteral("five"), QString(), QString(), QDateTime()));
    p.addQuestion(Question(2, QStringLiteral("second"), 2));
    p.addAnswer(
        QuestionAnswer(3, 2, 5, QString(), QStringLiteral("an answer of five"), QDateTime()));
    p.addSourceMetadataKey(SourceMetadataKey(2, true, false, QStringLiteral("Smoker")));
    p.addSourceMetadataValue(SourceMetadataValue(2, 2, QStringLiteral("No")));
    p.addSourceMetadata(SourceMetadata(3, 5, 2, 2, QString(), QDateTime()));
    p.addMotif(Motif(6, 4, QColor(Qt::blue), QStringLiteral("Grandchild"), QString(), QDateTime(),
                     QString(), 0, 0));
    const QStringList before = relations(p);
    // The lines of these rounds are not compared; only the final state is.
    CapturedLines captured;
    // A fixed seed repeats the same rounds on each run. The standard fixes the output of mt19937
    // but not that of its distributions, so the numbers are reduced with % to stay the same across
    // libraries.
    std::mt19937 random(72);
    // The list must not be empty, since the remainder by zero is undefined; renumbering removes
    // nothing, so the lists keep their size. One draw in eight gives an id from 100 to 139
    // instead, far above the targets.
    const auto pick = [&random](const QList<int> &ids) {
        // Now and then an id that no entity has.
        if (random() % 8 == 0)
            return static_cast<int>(random() % 40) + 100;
        return ids.at(static_cast<int>(random() % static_cast<unsigned>(ids.size())));
    };
    for (int round = 0; round < 10000; ++round) {
        // Targets run from 1 to 12, a range small enough that taken ids and the entity's own id
        // come up often. The target is drawn ahead of the call because C++ does not fix the order
        // in which arguments are evaluated, and a second draw there could change the sequence
        // between compilers.
        const int target = static_cast<int>(random() % 12) + 1;
        switch (random() % 7) {
        case 0:
            p.changeSourceId(pick(idList(p.sourceList)), target);
            break;
        case 1:
            p.changeQuestionId(pick(idList(p.questionList)), target);
            break;
        case 2:
            p.changeMotifId(pick(idList(p.motifList)), target);
            break;
        case 3:
            p.changeGroupId(pick(idList(p.groupList)), target);
            break;
        case 4:
            p.changeSourceMetadataKeyId(pick(idList(p.sourceMetadataKeyList)), target);
            break;
        case 5:
            p.changeSourceMetadataValueId(pick(idList(p.sourceMetadataValueList)), target);
            break;
        // Takes the one remaining value, 6.
        default:
            p.changeGroupMotifId(pick(idList(p.motifGroupList)), target);
            break;
        }
    }
    // Relations are looked up by id, so two entities with one id could hide behind a lookup that
    // happens to find the right one. Uniqueness is therefore checked on its own.
    QVERIFY(uniqueIds(p.sourceList));
    QVERIFY(uniqueIds(p.questionList));
    QVERIFY(uniqueIds(p.motifList));
    QVERIFY(uniqueIds(p.groupList));
    QVERIFY(uniqueIds(p.sourceMetadataKeyList));
    QVERIFY(uniqueIds(p.sourceMetadataValueList));
    QVERIFY(uniqueIds(p.motifGroupList));
    // Links are named by their own ids, which no renumbering above touches.
    QCOMPARE(relations(p), before);
}

void TestProjectEditing::addingCodings_data()
{
    QTest::addColumn<int>("questionId");
    QTest::addColumn<QString>("author");
    QTest::addColumn<int>("motifId");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("appended");
    QTest::addColumn<QStringList>("lines");
    const QString ann = QStringLiteral("ann");
    const QStringList appendedLine{QStringLiteral("Theme highlight appended")};
    // The new coding starts at 10, where the existing one ends, and this counts as overlapping.
    // The line gives start, length and end of the existing coding, 0 10 10, and then those of the
    // new one, 10 5 15.
    QTest::addRow("touching, same everything")
        << 1 << ann << 2 << false << false
        << QStringList{QStringLiteral("merging overlapping highlights Theme 0 10 10 10 5 15")};
    QTest::addRow("another question") << 2 << ann << 2 << false << true << appendedLine;
    QTest::addRow("another author")
        << 1 << QStringLiteral("bob") << 2 << false << true << appendedLine;
    // The project has no motif 9, so the title in the line is empty and the text begins with the
    // space. The coding is appended all the same.
    QTest::addRow("another motif")
        << 1 << ann << 9 << false << true << QStringList{QStringLiteral(" highlight appended")};
    // Everything matches as in the first row, yet force skips the merging: the coding is appended,
    // and no line is written.
    QTest::addRow("forced") << 1 << ann << 2 << true << true << QStringList();
}

// A coding [10, 15) meets [0, 10) of the same source, question, author and motif and widens it
// to [0, 15), seen also through the copy that a second project holds.
void TestProjectEditing::addingCodings()
{
    QFETCH(int, questionId);
    QFETCH(QString, author);
    QFETCH(int, motifId);
    QFETCH(bool, force);
    QFETCH(bool, appended);
    QFETCH(QStringList, lines);
    ProjectFixture f;
    f.motif(2, QStringLiteral("Theme")).coding(1, 1, 1, 2, 0, 10);
    // Taken as a value before the edit. After a merge its end reads 15, which shows that copies of
    // a coding share one record and that the merge changes that record rather than replacing the
    // list entry.
    const Highlight existing = f.project->highlightList.first();
    CapturedLines captured;
    // Start, length and end are passed separately and have to agree: 10 + 5 = 15.
    const Highlight added(2, motifId, 1, questionId, QColor(Qt::red), 10, 5, 15, author,
                          QDateTime(), 0, 0, 0, false);
    // The result is true when the coding became an entry of its own and false when it was absorbed
    // by an existing one.
    QCOMPARE(f.project->addHighlight(added, force), appended);
    QCOMPARE(captured.lines(), lines);
    QCOMPARE(f.project->highlightList.size(), appended ? 2 : 1);
    QCOMPARE(existing.end(), appended ? 10 : 15);
    QCOMPARE(existing.start(), 0);
}

// A title that holds place markers is written as it is, the numbers after it.
void TestProjectEditing::wideningKeepsATitleWithPlaceMarkers()
{
    ProjectFixture f;
    // Filling the line with one arg call after another would treat the markers in the title as
    // places for the numbers: the start 0 would land in it as "Cost %2 of 0".
    f.motif(2, QStringLiteral("Cost %2 of %1")).coding(1, 1, 1, 2, 0, 10);
    CapturedLines captured;
    const Highlight added(2, 2, 1, 1, QColor(Qt::red), 10, 5, 15, QStringLiteral("ann"),
                          QDateTime(), 0, 0, 0, false);
    QVERIFY(!f.project->addHighlight(added, false));
    QCOMPARE(captured.lines(),
             QStringList{
                 QStringLiteral("merging overlapping highlights Cost %2 of %1 0 10 10 10 5 15")});
}

void TestProjectEditing::addingMemos()
{
    ProjectFixture f;
    f.memo(1, 1, 1, QStringLiteral("note"), 2, 3);
    // Memos share their record explicitly: a value of its own.
    const Memo sameButId(5, 1, 1, QStringLiteral("note"), 2, 3, 5, f.author, QDateTime(), 0, 0);
    // All but the id equals the memo already there, so it counts as a duplicate and is refused.
    // The id alone does not make a memo different.
    QVERIFY(!f.project->addMemo(sameButId, false));
    // Differs from the first memo in its time as well as its id, and the time is enough for it to
    // be accepted.
    Memo later(6, 1, 1, QStringLiteral("note"), 2, 3, 5, f.author,
               QDateTime::fromSecsSinceEpoch(1000), 0, 0);
    QVERIFY(f.project->addMemo(later, false));
    // The memo refused above goes in when forced. The ids below are in the order of adding, so 5
    // comes after 6.
    QVERIFY(f.project->addMemo(sameButId, true));
    QCOMPARE(idList(f.project->memoList), (QList<int>{1, 6, 5}));
}

void TestProjectEditing::deletingSourcesAndFoldingMotifs()
{
    std::unique_ptr<Project> project = referencedProject();
    // Points at source 3, the second of two. Erasing invalidates the iterator, so a caller has to
    // go on with the returned one, which is the end here because nothing follows.
    auto last = project->sourceList.begin() + 1;
    const auto afterLast = project->deleteSource(last);
    QVERIFY(afterLast == project->sourceList.end());
    QCOMPARE(idList(project->sourceList), QList<int>{1});
    QCOMPARE(idList(project->answerList), QList<int>{1});
    // Deleting the source takes its answer along, but codings 11 and 12 stay in the project and
    // still name source 3.
    QCOMPARE(project->highlightsBySource(3).size(), 2);

    CapturedLines captured;
    // Motif 4 is folded into its parent 2. The lines name the removed motif and then the one
    // coding that moved, 12.
    auto child = project->motifList.begin() + 1;
    const auto afterChild = project->replaceMotifIdAndRemoveOld(child, 2);
    QVERIFY(afterChild == project->motifList.end());
    QCOMPARE(captured.lines(), (QStringList{QStringLiteral("motif removed 4 replaced with 2"),
                                            QStringLiteral("12")}));
    QCOMPARE(idList(project->motifList), QList<int>{2});
    // Codings 10 and 11 had motif 2 already and 12 joins them. Two of the three belong to the
    // deleted source, so the count also relies on their having been kept above.
    QCOMPARE(project->highlightsByMotif(2).size(), 3);
    // The second member held motif 4 in group 3, and the shortcut A pointed to motif 4. Both must
    // follow the fold, or they would name a motif that is gone. The lookup of A returns a pointer,
    // so the shortcut itself has to survive.
    QCOMPARE(project->motifGroupList.at(1).motifId(), 2);
    QCOMPARE(project->motifShortcutKey(QStringLiteral("A"))->motifId(), 2);
}

void TestProjectEditing::sourceCollisions_data()
{
    // A comparison of the texts of two sources "Interview A" (taken -2), or a new title for
    // "Interview" when the master has the titles up to "Interview (taken)" (-1: none).
    QTest::addColumn<QStringList>("masterTexts");
    QTest::addColumn<QStringList>("addedTexts");
    QTest::addColumn<int>("taken");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("lines");
    const int compare = -2;
    const QString hundred = QString(100, QLatin1Char('a'));
    // Differs from the hundred characters at three places, spread out so that the comparison has
    // to go on past the first difference.
    QString three = hundred;
    three[10] = three[50] = three[90] = QLatin1Char('b');
    // Seven characters differ, at 10, 20 and so on up to 70, one more than the six at which the
    // counting stops. A count that ran to the end would give a larger number than the line
    // expects.
    QString six = hundred;
    for (int at : {1, 2, 3, 4, 5, 6, 7})
        six[at * 10] = QLatin1Char('c');
    // Equals 3 / 100.01 at six significant digits, just as 0.059994 below equals 6 / 100.01; a
    // plain division by 100 would give 0.03 and 0.06 and fail the comparison of the lines.
    const QStringList similar{QStringLiteral("0.029997 quite similar, choose the longer one")};
    const QStringList prefix{QStringLiteral("0 quite similar, choose the longer one")};
    const QStringList abc{QStringLiteral("abc")};
    const QStringList abcdef{QStringLiteral("abcdef")};
    const QString master = QStringLiteral("master");
    const QString added = QStringLiteral("added");
    // The answers of the source are joined before comparing, so "abc" and "def" equal "abcdef".
    // Equal texts keep the master without a line.
    QTest::addRow("same text in other pieces")
        << QStringList{QStringLiteral("abc"), QStringLiteral("def")} << abcdef << compare << master
        << QStringList();
    // With equal lengths there is no longer one, and the master is kept.
    QTest::addRow("3 of 100 differ, same length")
        << QStringList{hundred} << QStringList{three} << compare << master << similar;
    // The extra character makes the added text the longer one but does not count as a difference,
    // so the number in the line stays the same as for equal lengths.
    QTest::addRow("3 of 100 differ, added longer")
        << QStringList{hundred} << QStringList{three + QLatin1Char('x')} << compare << added
        << similar;
    QTest::addRow("counting stops at 6")
        << QStringList{hundred} << QStringList{six} << compare << QStringLiteral("none")
        << QStringList{QStringLiteral("0.059994 huge difference, please rename one of the files")};
    // Only the shared length is compared. "abc" against "abcdef" has no difference there, hence
    // the 0, and the longer text wins.
    QTest::addRow("added continues the master") << abc << abcdef << compare << added << prefix;
    QTest::addRow("added is the beginning") << abcdef << abc << compare << master << prefix;
    // A source without answers has an empty text, which is handled as the beginning of the other,
    // so the side that has text is kept.
    QTest::addRow("master without text") << QStringList() << abc << compare << added << prefix;
    QTest::addRow("added without text") << abc << QStringList() << compare << master << prefix;

    // Each title tried writes two lines, the title and its number, and the free one that ends the
    // search is included. For tries(3) these are "Interview", 0, "Interview (1)", 1 and so on up
    // to "Interview (3)", 3, eight lines in all.
    const auto tries = [](int last) {
        QStringList lines;
        for (int n = 0; n <= last; ++n)
            lines << (n == 0 ? QStringLiteral("Interview") : QStringLiteral("Interview (%1)").arg(n))
                  << QString::number(n);
        return lines;
    };
    // When the wanted title itself is free it is returned at once and not even the first try is
    // written.
    QTest::addRow("title free") << QStringList() << QStringList() << -1
                                << QStringLiteral("Interview") << QStringList();
    QTest::addRow("taken up to (2)")
        << QStringList() << QStringList() << 2 << QStringLiteral("Interview (3)") << tries(3);
    // Goes past 9, so the number in the title has to grow to two digits.
    QTest::addRow("taken up to (10)")
        << QStringList() << QStringList() << 10 << QStringLiteral("Interview (11)") << tries(11);
}

// The comparison decides for the master, the added project or neither, and a new title is the
// first free one of the master's list; both say so in their lines.
void TestProjectEditing::sourceCollisions()
{
    QFETCH(QStringList, masterTexts);
    QFETCH(QStringList, addedTexts);
    QFETCH(int, taken);
    QFETCH(QString, result);
    QFETCH(QStringList, lines);
    // Values from -1 up belong to the rows about titles, -2 to those about texts.
    if (taken >= -1) {
        // "Interviews" only begins with the wanted title, so the row where the title is free also
        // shows that whole titles are compared.
        QList<Source> sources{
            Source(1, QStringLiteral("Interviews"), QString(), QString(), QDateTime())};
        // Does not run for -1. For 2 it adds "Interview", "Interview (1)" and "Interview (2)" with
        // ids 2 to 4, since 1 is in use.
        for (int n = 0; n <= taken; ++n)
            sources.append(Source(n + 2,
                                  n == 0 ? QStringLiteral("Interview")
                                         : QStringLiteral("Interview (%1)").arg(n),
                                  QString(), QString(), QDateTime()));
        CapturedLines captured;
        // The last argument is the number the search starts with, where 0 stands for the title
        // without a number.
        QCOMPARE(ProjectMerger::getNewName(&sources, QStringLiteral("Interview"), 0), result);
        QCOMPARE(captured.lines(), lines);
        return;
    }
    // The source under comparison gets one answer for each text, to questions numbered from 1.
    // Answer ids start at 2 because 1 belongs to the other source, whose text must stay out of the
    // comparison or the numbers in the lines would change.
    const auto build = [](const QStringList &texts) {
        ProjectFixture f(false);
        f.source(4, QStringLiteral("Other")).source(7, QStringLiteral("Interview A"));
        f.answer(1, 4, 1, QStringLiteral("unrelated"));
        for (int i = 0; i < texts.size(); ++i)
            f.question(i + 1, QString::number(i + 1), i + 1).answer(i + 2, 7, i + 1, texts.at(i));
        return std::move(f.project);
    };
    std::unique_ptr<Project> master = build(masterTexts);
    std::unique_ptr<Project> added = build(addedTexts);
    ProjectMerger merger;
    CapturedLines captured;
    // The result is one of the two pointers passed in or neither, so it is judged by address. Both
    // projects stay owned by the unique_ptrs above and must outlive its use.
    Project *kept = merger.compareSources(master.get(), added.get(), QStringLiteral("Interview A"));
    QCOMPARE(kept == master.get()  ? QStringLiteral("master")
             : kept == added.get() ? QStringLiteral("added")
                                   : QStringLiteral("none"),
             result);
    QCOMPARE(captured.lines(), lines);
}

// The class with Q_OBJECT is defined in a source file, so the output of moc has to be included
// below it; without that the program would not link.
TESSARO_TEST_MAIN(TestProjectEditing)
#include "tst_projectediting.moc"
