// Partial answers and overlaps: the merging and widening of coding ranges as pure tables, then
// the excerpts and counts of the session against the real local service.

#include "partialanswerranges.h"
#include "projectfixture.h"
#include "questionanswer.h"
#include "rangebuilder.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QTemporaryDir>
#include <QtTest>

using Ranges = QList<AdvancedRange>;
// Lets addColumn and QFETCH carry the list type. The macro specializes a Qt template, so it has to
// stay at global scope, outside the namespace below.
Q_DECLARE_METATYPE(Ranges)

namespace {

// [start, end) pairs as ranges.
Ranges ranges(std::initializer_list<std::pair<int, int>> pairs)
{
    // AdvancedRange takes a start and a length while the tables give start and end: {4, 9} becomes
    // AdvancedRange{4, 5}.
    Ranges result;
    for (const auto &[start, end] : pairs)
        result.append(AdvancedRange{start, end - start});
    return result;
}

QString text(int sourceId, int questionId)
{
    // The prefix names source and question, so an excerpt cut from the wrong answer does not
    // match. With one-digit ids the text has 41 characters, enough for the highest end used below,
    // 30.
    return QStringLiteral("s%1q%2-abcdefghijklmnopqrstuvwxyz0123456789")
        .arg(sourceId)
        .arg(questionId);
}

// An excerpt as "source/question [start, end) text".
QString describe(const QVariant &item)
{
    const QuestionAnswer excerpt = item.value<QuestionAnswer>();
    // "invalid" cannot equal a line built by expected(), so such an item fails the comparison with
    // a readable text.
    if (!excerpt.isValid())
        return QStringLiteral("invalid");
    // The answer text has to go in last, because a later arg() would also replace a place marker
    // inside it.
    return QStringLiteral("%1/%2 [%3, %4) %5")
        .arg(excerpt.sourceId())
        .arg(excerpt.questionId())
        .arg(excerpt.offset())
        .arg(excerpt.offset() + excerpt.length())
        .arg(excerpt.textAnswer());
}

QString expected(int sourceId, int questionId, int start, int end)
{
    // Cuts the excerpt out of text(): expected(1, 1, 0, 8) gives "1/1 [0, 8) s1q1-abc".
    return QStringLiteral("%1/%2 [%3, %4) %5")
        .arg(sourceId)
        .arg(questionId)
        .arg(start)
        .arg(end)
        .arg(text(sourceId, questionId).mid(start, end - start));
}

QStringList describeAll(const QVariantList &list)
{
    QStringList result;
    for (const QVariant &item : list)
        result.append(describe(item));
    return result;
}

enum Motif { A = 1, B = 2, C = 3 };

} // namespace

class TestPartialAnswers : public QObject
{
    Q_OBJECT

private slots:
    void rangeBuilderAddsToTheLastRange_data();
    void rangeBuilderAddsToTheLastRange();
    void merged_data();
    void merged();
    void overlaps_data();
    void overlaps();

    // Qt Test calls this before the first test wherever it is declared, so the pure tables above
    // also run with the project already open.
    void initTestCase();
    void cleanupTestCase();
    void partialAnswersForMotifs_data();
    void partialAnswersForMotifs();
    void partialAnswersForOverlaps_data();
    void partialAnswersForOverlaps();
    void counts();
    // Has to be the last test, as it closes the project that the ones before it read.
    void nothingWithoutAProject();

private:
    QTemporaryDir m_dir;
};

void TestPartialAnswers::rangeBuilderAddsToTheLastRange_data()
{
    QTest::addColumn<Ranges>("added");
    QTest::addColumn<Ranges>("result");
    QTest::addRow("first range") << ranges({{4, 9}}) << ranges({{4, 9}});
    QTest::addRow("touching after") << ranges({{0, 10}, {10, 15}}) << ranges({{0, 15}});
    QTest::addRow("touching before") << ranges({{10, 15}, {0, 10}}) << ranges({{0, 15}});
    QTest::addRow("inside") << ranges({{0, 10}, {2, 3}}) << ranges({{0, 10}});
    QTest::addRow("gap") << ranges({{0, 10}, {11, 15}}) << ranges({{0, 10}, {11, 15}});
    // Only the last range is compared.
    QTest::addRow("compared with the last only")
        << ranges({{0, 5}, {20, 25}, {3, 8}}) << ranges({{0, 5}, {20, 25}, {3, 8}});
}

void TestPartialAnswers::rangeBuilderAddsToTheLastRange()
{
    QFETCH(Ranges, added);
    QFETCH(Ranges, result);
    RangeBuilder builder;
    // The order of adding matters: in the last row [3, 8) meets [0, 5), but it comes after [20,
    // 25) and so stays a range of its own.
    for (const AdvancedRange &range : added)
        builder.addRange(range);
    QCOMPARE(builder.getRanges(), result);
    QCOMPARE(RangeBuilder(AdvancedRange{3, 4}).getRanges(), ranges({{3, 7}}));
}

void TestPartialAnswers::merged_data()
{
    QTest::addColumn<Ranges>("codings");
    QTest::addColumn<Ranges>("result");
    QTest::addRow("none") << Ranges() << Ranges();
    QTest::addRow("touching merge") << ranges({{0, 10}, {10, 15}}) << ranges({{0, 15}});
    QTest::addRow("touching, reversed") << ranges({{10, 15}, {0, 10}}) << ranges({{0, 15}});
    // The same ranges that RangeBuilder leaves as three: once sorted, [3, 8) follows [0, 5) and
    // joins it to [0, 8).
    QTest::addRow("out of order: sorted first")
        << ranges({{0, 5}, {20, 25}, {3, 8}}) << ranges({{0, 8}, {20, 25}});
    QTest::addRow("equal codings once") << ranges({{4, 9}, {4, 9}}) << ranges({{4, 9}});
    // Sorted, [0, 12) and [10, 31) give [0, 31), which then reaches [30, 40). The first and the
    // last do not meet directly.
    QTest::addRow("chain") << ranges({{30, 40}, {0, 12}, {10, 31}}) << ranges({{0, 40}});
    QTest::addRow("apart") << ranges({{7, 8}, {0, 1}, {3, 5}}) << ranges({{0, 1}, {3, 5}, {7, 8}});
}

void TestPartialAnswers::merged()
{
    QFETCH(Ranges, codings);
    QFETCH(Ranges, result);
    QCOMPARE(PartialAnswerRanges::merged(codings), result);
}

void TestPartialAnswers::overlaps_data()
{
    // The rows follow one rule: the first side supplies the candidates, a candidate grows by the
    // codings of the second side that it overlaps, and the grown candidates are merged.
    QTest::addColumn<Ranges>("first");
    QTest::addColumn<Ranges>("second");
    QTest::addColumn<Ranges>("result");
    // [0, 10) meets [8, 12) and becomes [0, 12), which then reaches [11, 20), although the
    // original coding does not.
    QTest::addRow("widened candidate meets the next coding")
        << ranges({{0, 10}}) << ranges({{8, 12}, {11, 20}}) << ranges({{0, 20}});
    // Taken in the given order, [11, 20) would be compared with [0, 10) and missed, so the second
    // side has to be taken by start.
    QTest::addRow("same, second side unordered")
        << ranges({{0, 10}}) << ranges({{11, 20}, {8, 12}}) << ranges({{0, 20}});
    // Unlike in merged(), where touching ranges join, an overlap needs a shared position.
    QTest::addRow("touching is no overlap") << ranges({{0, 10}}) << ranges({{10, 20}}) << Ranges();
    QTest::addRow("whole extent, not the common part")
        << ranges({{5, 10}}) << ranges({{0, 6}}) << ranges({{0, 10}});
    QTest::addRow("first coding without overlap contributes nothing")
        << ranges({{0, 3}, {20, 30}}) << ranges({{25, 40}}) << ranges({{20, 40}});
    // [10, 12) and [2, 4) both meet [0, 11) and grow to [0, 12) and [0, 11), which merge to [0,
    // 12). [30, 32) grows to [30, 33).
    QTest::addRow("candidates merged in text order")
        << ranges({{10, 12}, {2, 4}, {30, 32}}) << ranges({{0, 11}, {31, 33}})
        << ranges({{0, 12}, {30, 33}});
    QTest::addRow("empty side") << ranges({{0, 10}}) << Ranges() << Ranges();
}

void TestPartialAnswers::overlaps()
{
    QFETCH(Ranges, first);
    QFETCH(Ranges, second);
    QFETCH(Ranges, result);
    QCOMPARE(PartialAnswerRanges::overlaps(first, second), result);
}

void TestPartialAnswers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ProjectFixture project;
    project.question(1, QStringLiteral("First?"), 1);
    project.question(2, QStringLiteral("Second?"), 2);
    project.source(1, QStringLiteral("One"));
    project.source(2, QStringLiteral("Two"));
    int answerId = 1;
    for (int sourceId : {1, 2}) {
        for (int questionId : {1, 2})
            project.answer(answerId++, sourceId, questionId, text(sourceId, questionId));
    }
    project.motif(A, QStringLiteral("A"));
    project.motif(B, QStringLiteral("B"));
    project.motif(C, QStringLiteral("C"), A);
    // The ids number the codings in the order below. "A with A" expects the excerpts of source 1
    // in that order, [20, 25) before [3, 8).
    int id = 1;
    // Source 1, question 1: A out of text order; B across A's last; C apart.
    for (const auto &[motif, start, length] :
         {std::tuple{A, 0, 5}, {A, 20, 5}, {A, 3, 5}, {B, 22, 6}, {C, 10, 2}})
        project.coding(id++, motif, 1, 1, start, length);
    // Source 2, question 1: A [0, 10) meets B [8, 12) and [11, 20); A [25, 30) touches B.
    for (const auto &[motif, start, length] :
         {std::tuple{A, 0, 10}, {B, 11, 9}, {B, 8, 4}, {A, 25, 5}, {B, 20, 5}})
        project.coding(id++, motif, 2, 1, start, length);
    // Source 2, question 2: C touches A.
    project.coding(id++, C, 2, 2, 10, 5);
    // Stored after C although it comes first in the text: A is [0, 10) and C [10, 15). The two
    // merge into one excerpt but do not count as an overlap.
    project.coding(id++, A, 2, 2, 0, 10);
    QVERIFY(project.storeAndOpen(m_dir.filePath(QStringLiteral("partial.tpj"))));
    QCOMPARE(TPJFile::instance()->getSourceModel()->rowCount(), 2);
}

void TestPartialAnswers::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void TestPartialAnswers::partialAnswersForMotifs_data()
{
    QTest::addColumn<QList<int>>("motifIds");
    QTest::addColumn<QStringList>("excerpts");
    QTest::addRow("none") << QList<int>() << QStringList();
    QTest::addRow("unknown motif") << QList<int>{99} << QStringList();
    QTest::addRow("A") << QList<int>{A}
                       << QStringList{expected(1, 1, 0, 8), expected(1, 1, 20, 25),
                                      expected(2, 1, 0, 10), expected(2, 1, 25, 30),
                                      expected(2, 2, 0, 10)};
    // Naming A twice adds nothing. C's [10, 12) stays apart in source 1, while in source 2 its
    // [10, 15) touches A's [0, 10) and makes [0, 15).
    QTest::addRow("A with its child, A twice")
        << QList<int>{A, C, A}
        << QStringList{expected(1, 1, 0, 8),  expected(1, 1, 10, 12), expected(1, 1, 20, 25),
                       expected(2, 1, 0, 10), expected(2, 1, 25, 30), expected(2, 2, 0, 15)};
    // The order of the motif ids does not matter. In source 2 the codings chain up: [0, 10), [8,
    // 12), [11, 20), [20, 25) and [25, 30) give [0, 30).
    QTest::addRow("A and B") << QList<int>{B, A}
                             << QStringList{expected(1, 1, 0, 8), expected(1, 1, 20, 28),
                                            expected(2, 1, 0, 30), expected(2, 2, 0, 10)};
}

void TestPartialAnswers::partialAnswersForMotifs()
{
    QFETCH(QList<int>, motifIds);
    QFETCH(QStringList, excerpts);
    QCOMPARE(describeAll(TPJFile::instance()->partialAnswersForMotifs(motifIds)), excerpts);
}

void TestPartialAnswers::partialAnswersForOverlaps_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QStringList>("excerpts");
    // In source 2, A's [0, 10) widens over [8, 12) and [11, 20) to end at 20. B's [20, 25) merely
    // touches that, so it is left out.
    QTest::addRow("A with B") << int(A) << int(B)
                              << QStringList{expected(1, 1, 20, 28), expected(2, 1, 0, 20)};
    // Swapping the sides changes the result: B's [8, 12) meets A's [0, 10) and gives [0, 12),
    // while B's [11, 20) meets no coding of A and drops out.
    QTest::addRow("B with A") << int(B) << int(A)
                              << QStringList{expected(1, 1, 20, 28), expected(2, 1, 0, 12)};
    QTest::addRow("C touches A only") << int(C) << int(A) << QStringList();
    // The same motif twice: one excerpt per coding, overlapping ones included, in the service's
    // order.
    QTest::addRow("A with A") << int(A) << int(A)
                              << QStringList{expected(1, 1, 0, 5),   expected(1, 1, 20, 25),
                                             expected(1, 1, 3, 8),   expected(2, 1, 0, 10),
                                             expected(2, 1, 25, 30), expected(2, 2, 0, 10)};
}

void TestPartialAnswers::partialAnswersForOverlaps()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QStringList, excerpts);
    QCOMPARE(describeAll(TPJFile::instance()->partialAnswersForOverlapsBetweenMotifs(first, second)),
             excerpts);
}

void TestPartialAnswers::counts()
{
    TPJFile *session = TPJFile::instance();
    // The two are A [20, 25) with B [22, 28) in source 1 and A [0, 10) with B [8, 12) in source 2.
    // Unlike the excerpts, the count is the same both ways.
    QCOMPARE(session->getOverlap(A, B), 2);
    QCOMPARE(session->getOverlap(B, A), 2);
    QCOMPARE(session->getOverlap(A, C), 0);
    // B is the one motif that overlaps A; C touches A in source 2 and is not counted.
    QCOMPARE(session->getOverlappingMotifsCount(A), 1);
    QCOMPARE(session->getOverlappingMotifsCount(B), 1);
    QCOMPARE(session->getOverlappingMotifsCount(99), 0);
    // A child may move under another top-level motif; a motif never under its own child.
    QVERIFY(session->canReparent(C, B));
    QVERIFY(!session->canReparent(A, C));
}

void TestPartialAnswers::nothingWithoutAProject()
{
    TPJFile *session = TPJFile::instance();
    session->close();
    QVERIFY(!session->isOpened());
    QCOMPARE(session->partialAnswersForMotifs({A, B}).size(), 0);
    QCOMPARE(session->partialAnswersForOverlapsBetweenMotifs(A, B).size(), 0);
    QCOMPARE(session->partialAnswersForOverlapsBetweenMotifs(A, A).size(), 0);
    QCOMPARE(session->getOverlap(A, B), 0);
    QCOMPARE(session->getOverlappingMotifsCount(A), 0);
    // The session must still answer after a reset, and cleanupTestCase then calls closeAndReset a
    // second time.
    session->closeAndReset();
    QCOMPARE(session->getOverlap(A, B), 0);
}

TESSARO_TEST_GUILESS_MAIN(TestPartialAnswers)
#include "tst_partialanswers.moc"
