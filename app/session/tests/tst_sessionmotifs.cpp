// The session's motifs and codings against the real local service on a generated project: the
// reads with no project open, the synchronous motif save and its push, removals through their
// pushes, the manual child order and the flattened subtree; then the motif reads on small
// projects whose motifs and codings each case lays down itself.

#include "dataaccess.h"
#include "idmanager.h"
#include "testprogram.h"
#include "testproject.h"
#include "tpjfile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// One motif that a case saves before its query runs. A parent of 0 or -1 leaves the motif at the
// top level; any other value is the id of a motif earlier in the same list. The position matters
// only to the rows that read positions, so the two trees below leave it at 0, 0.
struct SeedMotif
{
    int id;
    int parent;
    QString title;
    int x;
    int y;
};

using MotifQuery = std::function<QVariant(TPJFile *)>;

// Motif 1 with children 2 and 3, and 4 under 2.
const QList<SeedMotif> smallTree{{1, 0, QStringLiteral("one"), 0, 0},
                                 {2, 1, QStringLiteral("two"), 0, 0},
                                 {3, 1, QStringLiteral("three"), 0, 0},
                                 {4, 2, QStringLiteral("four"), 0, 0}};
// Motif 2 with children 4, 5 and 7 (service order), coded once, three times and twice.
const QList<SeedMotif> threeChildren{{2, 0, QStringLiteral("two"), 0, 0},
                                     {4, 2, QStringLiteral("four"), 0, 0},
                                     {5, 2, QStringLiteral("five"), 0, 0},
                                     {7, 2, QStringLiteral("seven"), 0, 0}};
// One entry is one coding on that motif, and its index sets the coding's id and start: the fourth
// entry, a 5, becomes coding 4 starting at 30.
const QList<int> threeChildrenCodings{4, 5, 5, 5, 7, 7};

// Builds one entry in the shape that hierarchyModelForMotif returns, so that a whole subtree can
// be compared as a list.
QVariantMap level(int motifId, int level)
{
    return QVariantMap{{QStringLiteral("motifId"), motifId}, {QStringLiteral("level"), level}};
}

// Keeps the order of the values, so comparing the ids also checks how the list was ordered.
QVariantList motifIdsOf(const QVariantList &values)
{
    QVariantList ids;
    for (const QVariant &value : values)
        ids.append(value.value<Motif>().motifId());
    return ids;
}

} // namespace

// Qt Test stores column values through the meta-type system, which has to know these types.
// Declaring SeedMotif also covers QList<SeedMotif>. The macros specialize a Qt template and so
// must stand at global scope, outside the namespace.
Q_DECLARE_METATYPE(SeedMotif)
Q_DECLARE_METATYPE(MotifQuery)

class TestSessionMotifs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order they are declared, and the cases depend on it.
    // readsWithoutProject needs a closed session and then opens the project that the next cases
    // share; failedSaveEmitsNothing closes it, and laidDownMotifs opens a project of its own for
    // each row.
    void initTestCase();
    void cleanupTestCase();
    void readsWithoutProject();
    void savedMotifSignals();
    void removalsComeBackThroughPushes();
    void manualChildOrder();
    void hierarchyLevels();
    void positionsCountedOnce();
    void failedSaveEmitsNothing();
    void laidDownMotifs_data();
    void laidDownMotifs();

private:
    QTemporaryDir m_dir;
    // Numbers the files of laidDownMotifs, giving laid1.tpj, laid2.tpj and so on, so that no row
    // reuses the project of an earlier one.
    int m_projects = 0;
};

// The session is one shared instance, so what a case leaves open, filtered or saved is what the
// next case finds.
void TestSessionMotifs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    QVERIFY(session->dataHelper().connectToServer(false));
}

void TestSessionMotifs::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

// With nothing open a read answers with its empty value instead of failing: an empty list, a count
// of 0 or an invalid object. The case ends by opening the shared project, so a failed check here
// leaves the following cases without one.
void TestSessionMotifs::readsWithoutProject()
{
    TPJFile *session = TPJFile::instance();
    QVERIFY(!session->isOpened());
    QVERIFY(session->highlights().isEmpty());
    QVERIFY(session->highlights(1).isEmpty());
    QVERIFY(session->highlights(1, 1).isEmpty());
    QVERIFY(session->highlights(1, 1, 0, 10).isEmpty());
    QCOMPARE(session->highlightsCount(1), 0);
    QVERIFY(!session->memo(5).isValid());
    QVERIFY(session->memos(1).isEmpty());
    QVERIFY(!session->motifHasChildren(1));
    QVERIFY(session->motifIds(2, {7, 9, 4}, 0).isEmpty());
    QVERIFY(session->hierarchyModelForMotif(1).isEmpty());
    QCOMPARE(session->sourceTitle(12345), QString());
    // A refused save reports -1 in place of an id. The deletes differ from each other:
    // deleteHighlight gives false with nothing open, deleteSource gives true.
    QCOMPARE(session->saveHighlight(Highlight()), -1);
    QCOMPARE(session->saveSource(Source()), -1);
    QVERIFY(!session->deleteHighlight(Highlight()));
    QVERIFY(session->deleteSource(12345));

    // Then open a generated project for the other cases.
    const QString path = m_dir.filePath(QStringLiteral("motifs.tpj"));
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 3;
    size.motifs = 12;
    size.codings = 30;
    size.memos = 3;
    size.metadataKeys = 1;
    size.groups = 1;
    size.chatMessages = 1;
    QVERIFY(session->openProject(generateTestProject(path, size), false, QString(), false, true));
    // Runs the event loop until the motif model is full, because its rows may arrive after
    // openProject has returned.
    QTRY_VERIFY(session->getMotifModel()->rowCount() == size.motifs);
}

// Follows one motif through save, rename and delete. A save signals twice, once inside the call
// and once when the service pushes the same change back, so motifUpdated is counted 1, 2, 3 and 4
// along the way while newMotifAdded stays at 1.
void TestSessionMotifs::savedMotifSignals()
{
    TPJFile *session = TPJFile::instance();
    QSignalSpy added(session, &TPJFile::newMotifAdded);
    QSignalSpy updated(session, &TPJFile::motifUpdated);
    const int id = IdManager::instance()->nextMotifId();
    QVERIFY(id > 0);
    const Motif motif(id, 0, Qt::red, QStringLiteral("new"), QString(),
                      QDateTime::currentDateTime(), QStringLiteral("me"), 10, 20);
    session->saveMotif(motif);
    // The event loop has not run since the save, so these signals can only come from inside
    // saveMotif.
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toInt(), id);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(session->motif(id).title(), QStringLiteral("new"));
    // The push of the same save finds the motif in the model: only motifUpdated.
    QVERIFY(updated.wait());
    QCOMPARE(added.count(), 1);
    QCOMPARE(updated.last().at(0).toInt(), id);
    // Saving the known motif again: only motifUpdated, now and from its push.
    Motif renamed(motif);
    renamed.setTitle(QStringLiteral("renamed"));
    session->saveMotif(renamed);
    // Three by now: the first save, its push and this save. The push of this save makes the
    // fourth.
    QCOMPARE(updated.count(), 3);
    QCOMPARE(session->motif(id).title(), QStringLiteral("renamed"));
    QVERIFY(updated.wait());
    QCOMPARE(updated.count(), 4);
    QCOMPARE(added.count(), 1);

    // A pushed removal of an id the model lacks emits nothing.
    QSignalSpy deleted(session, &TPJFile::motifDeleted);
    // Calls the push handler directly with the payload of a removal, so no service round trip is
    // involved and the count can be checked at once.
    session->onMotifDeleted(QJsonObject{{QStringLiteral("id"), 99999}});
    QCOMPARE(deleted.count(), 0);
    // Passes the object with its old title although the stored motif is now called "renamed"; the
    // removal still goes through. The signal is waited for, and only then is the motif looked up
    // as gone.
    QVERIFY(session->deleteMotif(motif));
    QVERIFY(deleted.wait());
    QCOMPARE(deleted.at(0).at(0).toInt(), id);
    QVERIFY(!session->motif(id).isValid());
}

void TestSessionMotifs::removalsComeBackThroughPushes()
{
    TPJFile *session = TPJFile::instance();
    const QVariantList codings = session->highlights();
    QVERIFY(!codings.isEmpty());
    // All codings come sorted by motif id. Neighbours may be equal, since one motif can have
    // several codings.
    for (int i = 1; i < codings.size(); ++i) {
        QVERIFY(codings.at(i - 1).toMap().value(QStringLiteral("motifId")).toInt()
                <= codings.at(i).toMap().value(QStringLiteral("motifId")).toInt());
    }
    const int highlightId = codings.first().toMap().value(QStringLiteral("highlightId")).toInt();
    const Highlight coding = session->highlight(highlightId);
    QVERIFY(coding.isValid());
    // The spy must exist before the delete, or a push that arrives early would go uncounted.
    QSignalSpy removed(session, &TPJFile::highlightDeleted);
    QVERIFY(session->deleteHighlight(coding));
    QVERIFY(removed.wait());
    QCOMPARE(removed.at(0).at(0).value<Highlight>().highlightId(), highlightId);
    // The list was read before the removal, so its size is the old total.
    QCOMPARE(session->totalHighlightsCount(), codings.size() - 1);
}

// Takes a parent from the generated project and checks how motifIds treats an order given by hand.
// The expectations are built from the parent's own children, so the case holds for any generated
// tree with at least one parent.
void TestSessionMotifs::manualChildOrder()
{
    TPJFile *session = TPJFile::instance();
    const QVariantList parents = session->motifIdsForMotifsWithChildren();
    QVERIFY(!parents.isEmpty());
    const QVariant parent = parents.first();
    const QVariantList children = session->motifIds(parent);
    QVERIFY(!children.isEmpty());
    QVERIFY(session->motifHasChildren(parent));
    QVariantList reversed;
    for (const QVariant &child : children)
        reversed.prepend(child);
    // An id that is no child of the parent is dropped from the order: children 4, 5, 7 asked for
    // as 7, 5, 4, 99999 come back as 7, 5, 4.
    QCOMPARE(session->motifIds(parent, reversed + QVariantList{99999}, 0), reversed);
    // A list that names only one child puts that child first. An empty list, by contrast, gives no
    // children at all, not the default order.
    QCOMPARE(session->motifIds(parent, {children.last()}, 0).first(), children.last());
    QVERIFY(session->motifIds(parent, {}, 0).isEmpty());
    // With 260 the result is empty although each id in the list is a child of the parent.
    QVERIFY(session->motifIds(parent, reversed, 260).isEmpty());
    // With 266 the order comes from the coding counts, so an empty list loses no children. The
    // last argument of 1 makes it descending, and equal counts may stand side by side.
    const QVariantList byCount = session->motifIds(parent, {}, 266, 1);
    QCOMPARE(byCount.size(), children.size());
    for (int i = 1; i < byCount.size(); ++i) {
        QVERIFY(session->highlightsCountForMotif(byCount.at(i - 1).toInt())
                >= session->highlightsCountForMotif(byCount.at(i).toInt()));
    }
}

void TestSessionMotifs::hierarchyLevels()
{
    TPJFile *session = TPJFile::instance();
    const QVariantList top = session->motifIds(0);
    QVERIFY(!top.isEmpty());
    // The one-request form gives what a children query per node gives.
    for (const QVariant &motifId : top) {
        // Builds the expected list depth first: a motif, its first child, that child's children,
        // then the next child. It stops at level 2, so a generated tree with a fourth level would
        // make the comparison fail.
        QVariantList expected{QVariantMap{{"motifId", motifId}, {"level", 0}}};
        for (const QVariant &child : session->motifIds(motifId)) {
            expected.append(QVariantMap{{"motifId", child}, {"level", 1}});
            for (const QVariant &grandchild : session->motifIds(child))
                expected.append(QVariantMap{{"motifId", grandchild}, {"level", 2}});
        }
        QCOMPARE(session->hierarchyModelForMotif(motifId), expected);
    }
}

void TestSessionMotifs::positionsCountedOnce()
{
    TPJFile *session = TPJFile::instance();
    const QList<QPoint> positions = session->motifPositionsOfMotifsWithoutParent();
    // A position is unique when its last index is also its own. In a list A, B, A the check fails
    // at index 0, where the last index is 2.
    for (int i = 0; i < positions.size(); ++i)
        QCOMPARE(positions.lastIndexOf(positions.at(i)), i);
    // Counted from the parents in the model, independently of motifsWithoutParent, with both 0 and
    // -1 taken as no parent.
    int topLevel = 0;
    for (const Motif &motif : session->getMotifModel()->items())
        topLevel += motif.parentMotifId() < 1 ? 1 : 0;
    QCOMPARE(session->motifsWithoutParent().size(), topLevel);
    // Taking first() needs at least one top-level motif, which hierarchyLevels has already checked
    // for this project.
    const QVariantList firstExcluded{
        session->motifsWithoutParent().first().value<Motif>().motifId()};
    QCOMPARE(session->motifsWithoutParent(firstExcluded).size(), topLevel - 1);
}

void TestSessionMotifs::failedSaveEmitsNothing()
{
    TPJFile *session = TPJFile::instance();
    // Closes the shared project for good; the cases after this one must open their own.
    session->close();
    QVERIFY(!session->isOpened());
    QSignalSpy added(session, &TPJFile::newMotifAdded);
    QSignalSpy updated(session, &TPJFile::motifUpdated);
    session->saveMotif(Motif(1, 0, Qt::red, QStringLiteral("refused"), QString(),
                             QDateTime::currentDateTime(), QStringLiteral("me"), 0, 0));
    // Gives a late push time to arrive. Without the wait the zero counts would only show that
    // nothing was emitted inside saveMotif.
    QTest::qWait(50);
    QCOMPARE(added.count(), 0);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(session->getMotifModel()->rowCount(), 0);
}

// A row holds the motifs to save, one motif id per coding, a query and its expected answer. The
// query is a function because the rows are built before any of their projects exist;
// laidDownMotifs calls it once everything is saved.
void TestSessionMotifs::laidDownMotifs_data()
{
    QTest::addColumn<QList<SeedMotif>>("motifs");
    QTest::addColumn<QList<int>>("codedMotifs");
    QTest::addColumn<MotifQuery>("query");
    QTest::addColumn<QVariant>("expected");

    const auto ids = [](std::initializer_list<int> values) {
        QVariantList list;
        for (int value : values)
            list.append(value);
        return QVariant(list);
    };
    // Motifs 6 and 8 both name parent 3 and motif 10 names 5, so 3 appears once. The parents 0 and
    // -1 are not motifs and are left out.
    QTest::addRow("parents 3, 0, 3, -1, 5 once each")
        << QList<SeedMotif>{{3, 0, QStringLiteral("a"), 0, 0}, {5, 0, QStringLiteral("b"), 0, 0},
                            {6, 3, QStringLiteral("c"), 0, 0}, {7, 0, QStringLiteral("d"), 0, 0},
                            {8, 3, QStringLiteral("e"), 0, 0}, {9, -1, QStringLiteral("f"), 0, 0},
                            {10, 5, QStringLiteral("g"), 0, 0}}
        << QList<int>()
        << MotifQuery([](TPJFile *s) { return QVariant(s->motifIdsForMotifsWithChildren()); })
        << ids({3, 5});
    // 7 comes first as asked, 9 is no child of 2 and is skipped, 4 follows, and 5, which the order
    // does not name, goes to the end.
    QTest::addRow("manual order [7, 9, 4]")
        << threeChildren << QList<int>() << MotifQuery([](TPJFile *s) {
               return QVariant(s->motifIds(2, {7, 9, 4}, 0));
           })
        << ids({7, 4, 5});
    QTest::addRow("empty manual order")
        << threeChildren << QList<int>()
        << MotifQuery([](TPJFile *s) { return QVariant(s->motifIds(2, {}, 0)); }) << ids({});
    QTest::addRow("order by title") << threeChildren << QList<int>() << MotifQuery([](TPJFile *s) {
        return QVariant(s->motifIds(2, {7, 9, 4}, 260));
    }) << ids({});
    // Motif 5 has three codings, 7 has two and 4 has one. The next row leaves out the last
    // argument and gets the same order reversed.
    QTest::addRow("most-coded first")
        << threeChildren << threeChildrenCodings
        << MotifQuery([](TPJFile *s) { return QVariant(s->motifIds(2, {}, 266, 1)); })
        << ids({5, 7, 4});
    QTest::addRow("least-coded first")
        << threeChildren << threeChildrenCodings
        << MotifQuery([](TPJFile *s) { return QVariant(s->motifIds(2, {}, 266)); })
        << ids({4, 7, 5});
    // The first 0 is motif 2 alone, which has no codings itself. With its children it has 1 + 3 +
    // 2 = 6, and the largest count of a single motif is the 3 of motif 5.
    QTest::addRow("coding counts by motif")
        << threeChildren << threeChildrenCodings << MotifQuery([](TPJFile *s) {
               return QVariant(QVariantList{s->totalHighlightsCountByMotifId(2),
                                            s->totalHighlightsCountByMotifId(5),
                                            s->highlightsCountForMotifWithChildren(2),
                                            s->maxHighlightsCount()});
           })
        << ids({0, 3, 6, 3});
    // The codings are saved as 7, 7, 4 and read back sorted by motif, not in the order of saving.
    QTest::addRow("all codings by motif")
        << threeChildren << QList<int>{7, 7, 4} << MotifQuery([](TPJFile *s) {
               QVariantList motifIds;
               for (const QVariant &coding : s->highlights())
                   motifIds.append(coding.toMap().value(QStringLiteral("motifId")));
               return QVariant(motifIds);
           })
        << ids({4, 7, 7});
    // Depth first, so 4 at level 2 comes right after its parent 2 and before 3, the second child
    // of 1.
    QTest::addRow("levels of the subtree")
        << smallTree << QList<int>()
        << MotifQuery([](TPJFile *s) { return QVariant(s->hierarchyModelForMotif(1)); })
        << QVariant(QVariantList{level(1, 0), level(2, 1), level(4, 2), level(3, 1)});
    QTest::addRow("visible below a hidden child")
        << smallTree << QList<int>() << MotifQuery([](TPJFile *s) {
               // Only "four" stays visible: 2 is hidden, its child 4 is not.
               s->filterMotifsByName(QStringLiteral("four"));
               // Motif 1 counts as having something visible because the search goes on below the
               // hidden 2. Motif 4 is itself visible but has nothing under it, so its answer is
               // false.
               const QVariantList answers{s->anyVisibleChildren(1), s->anyVisibleChildren(2),
                                          s->anyVisibleChildren(3), s->anyVisibleChildren(4)};
               // The filter belongs to the shared session and would hide motifs in later rows, so
               // it is cleared once the answers are read.
               s->filterMotifsByName(QString());
               return QVariant(answers);
           })
        << QVariant(QVariantList{true, true, false, false});
    // The motif asked about does not count as one of its own children: only "one" passes the
    // filter, and the answer is false.
    QTest::addRow("nothing visible below")
        << smallTree << QList<int>() << MotifQuery([](TPJFile *s) {
               s->filterMotifsByName(QStringLiteral("one"));
               const bool any = s->anyVisibleChildren(1);
               s->filterMotifsByName(QString());
               return QVariant(any);
           })
        << QVariant(false);
    const QList<SeedMotif> topLevel{{1, 0, QStringLiteral("a"), 10, 20},
                                    {2, -1, QStringLiteral("b"), 10, 20},
                                    {3, 1, QStringLiteral("c"), 50, 60},
                                    {4, 0, QStringLiteral("d"), 30, 40}};
    // The lists passed in are exclusions. Of the top-level motifs 1, 2 and 4, leaving out 4 gives
    // 1 and 2, and motifs without 1 and 2 gives 3 and 4, where 3 shows that motifs also covers
    // children.
    QTest::addRow("without parent") << topLevel << QList<int>() << MotifQuery([](TPJFile *s) {
        return QVariant(QVariantList{motifIdsOf(s->motifsWithoutParent()),
                                     motifIdsOf(s->motifsWithoutParent({4})),
                                     motifIdsOf(s->motifs(QVariantList{1, 2}))});
    }) << QVariant(QVariantList{ids({1, 2, 4}), ids({1, 2}), ids({3, 4})});
    // Motifs 1 and 2 share the point 10, 20, which is returned once. Motif 3 has a parent, so its
    // 50, 60 is missing.
    QTest::addRow("positions counted once")
        << topLevel << QList<int>() << MotifQuery([](TPJFile *s) {
               QVariantList points;
               for (const QPoint &point : s->motifPositionsOfMotifsWithoutParent())
                   points.append(point);
               return QVariant(points);
           })
        << QVariant(QVariantList{QPoint(10, 20), QPoint(30, 40)});
}

void TestSessionMotifs::laidDownMotifs()
{
    QFETCH(QList<SeedMotif>, motifs);
    QFETCH(QList<int>, codedMotifs);
    QFETCH(MotifQuery, query);
    QFETCH(QVariant, expected);

    // One source with one answer and nothing else; the case's motifs and codings go on top.
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 1;
    const QJsonObject project
        = generateTestProject(m_dir.filePath(QStringLiteral("laid%1.tpj").arg(++m_projects)), size);
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->openProject(project, false, QString(), false, true));
    // Nothing of the previous row's motifs may remain, or the queries would mix two projects.
    QCOMPARE(session->getMotifModel()->rowCount(), 0);
    for (const SeedMotif &seed : motifs) {
        session->saveMotif(Motif(seed.id, seed.parent, Qt::red, seed.title, QString(),
                                 QDateTime::currentDateTime(), QStringLiteral("me"), seed.x,
                                 seed.y));
    }
    // Needs no wait, because saveMotif puts the motif into the model before it returns.
    QCOMPARE(session->getMotifModel()->rowCount(), motifs.size());
    if (!codedMotifs.isEmpty()) {
        QList<Highlight> codings;
        for (int motifId : codedMotifs) {
            // Starts ten apart with a length of five, giving 0 to 5, 10 to 15 and so on, so that
            // no two codings overlap.
            const int start = codings.size() * 10;
            codings.append(Highlight(codings.size() + 1, motifId, 1, 1, QColor(Qt::red), start, 5,
                                     start + 5, QStringLiteral("me"), QDateTime::currentDateTime(),
                                     0, 0, 0, false));
        }
        // The batch is announced by a signal after the call. The query has to wait for it, or the
        // counts could be read before the codings are in.
        QSignalSpy batch(session, &TPJFile::batchHighlightSaved);
        QVERIFY(session->batchSaveHighlights(codings));
        QVERIFY(batch.wait());
    }
    QCOMPARE(query(session), expected);
}

TESSARO_TEST_MAIN(TestSessionMotifs)
#include "tst_sessionmotifs.moc"
