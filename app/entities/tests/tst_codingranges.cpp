// Range arithmetic, ordering, window copies and explicit sharing of codings and memos.

#include "highlight.h"
#include "memo.h"
#include "testprogram.h"

#include <QtTest>

#include <algorithm>

namespace {

// Checks the position arithmetic of codings and memos, taking each range as a start and an
// exclusive end. The two builders turn such a pair into a value with fixed other fields, and the
// slots then compare overlap, widening, sort order, length changes and window copies, often
// running one case on both types. Copies of a value refer to one record until detach() separates
// them, and the slots on sharing build on that.
Highlight coding(int start, int end, int id = 1)
{
    // The length is derived from the bounds, so coding(5, 10) is 5 long. The motif, source and
    // question ids 2, 3 and 4 are set because a coding with a missing foreign id would be invalid,
    // and explicitSharing() expects motif 2 and author "a".
    return Highlight(id, 2, 3, 4, Qt::red, start, end - start, end, "a", QDateTime(), 0, 0, 0,
                     false);
}

Memo memo(int start, int end, int id = 1)
{
    return Memo(id, 3, 4, "note", start, end - start, end, "a", QDateTime(), 0, 0);
}

} // namespace

class CodingRangesTest : public QObject
{
    Q_OBJECT

private slots:
    void overlap_data()
    {
        QTest::addColumn<int>("start1");
        QTest::addColumn<int>("end1");
        QTest::addColumn<int>("start2");
        QTest::addColumn<int>("end2");
        QTest::addColumn<bool>("overlapping");

        // The end is exclusive: 0 to 5 covers positions 0 to 4, so a range starting at 5 shares
        // nothing with it.
        QTest::addRow("touching") << 0 << 5 << 5 << 10 << false;
        // Position 5 lies in both ranges, which is the smallest possible overlap.
        QTest::addRow("one in common") << 0 << 6 << 5 << 10 << true;
        QTest::addRow("inside") << 0 << 10 << 3 << 4 << true;
        QTest::addRow("apart") << 0 << 3 << 7 << 9 << false;
        QTest::addRow("same range") << 2 << 4 << 2 << 4 << true;
    }

    void overlap()
    {
        QFETCH(int, start1);
        QFETCH(int, end1);
        QFETCH(int, start2);
        QFETCH(int, end2);
        QFETCH(bool, overlapping);

        const Highlight a = coding(start1, end1);
        const Highlight b = coding(start2, end2);
        // The relation has to hold in both directions, and the overload taking bare bounds has to
        // agree with the one taking a coding.
        QCOMPARE(a.isOverlapping(b), overlapping);
        QCOMPARE(b.isOverlapping(a), overlapping);
        QCOMPARE(a.isOverlapping(start2, end2), overlapping);

        // The range starts as the bounds of a, and b widens it only if it overlaps a. For 0 to 6
        // and 5 to 10 it becomes 0 to 10.
        Highlight::Range range(start1, end1);
        QCOMPARE(b.extendRangeIfOverlapping(range, a), overlapping);
        if (overlapping)
            QCOMPARE(range, Highlight::Range(std::min(start1, start2), std::max(end1, end2)));

        Memo::Range memoRange(start1, end1);
        QCOMPARE(memo(start2, end2).extendRangeIfOverlapping(memoRange, memo(start1, end1)),
                 overlapping);
        // Without an overlap the end stays as it was: 5 in the "touching" row, although the memo
        // reaches 10.
        QCOMPARE(memoRange.second, overlapping ? std::max(end1, end2) : end1);
    }

    void overlapOfSharedRecord()
    {
        // A coding overlaps every value sharing its record, whatever its length.
        Highlight a = coding(4, 4);
        // The copy constructor shares the record instead of duplicating it, which is what makes
        // the two empty codings overlap here.
        const Highlight copy(a);
        QVERIFY(a.isOverlapping(copy));
        // Equal bounds are not enough: this coding has its own record, and an empty range covers
        // no position to share.
        QVERIFY(!a.isOverlapping(coding(4, 4)));
        // The range need not touch the coding, as the overlap is tested between the two codings.
        // Merging 10 to 12 with 4 to 4 takes the smaller start and the larger end, giving 4 to 12.
        Highlight::Range range(10, 12);
        QVERIFY(a.extendRangeIfOverlapping(range, copy));
        QCOMPARE(range, Highlight::Range(4, 12));
    }

    void rangeBounds()
    {
        const Highlight h = coding(5, 10);
        QVERIFY(!h.isOverlapping(10, 20)); // from = end
        QVERIFY(!h.isOverlapping(0, 5));   // to = start
        QVERIFY(h.isOverlapping(9, 20));
        QVERIFY(h.isAfterRange(0, 5));
        // A range up to 6 includes position 5, where the coding starts, so the coding no longer
        // lies after it.
        QVERIFY(!h.isAfterRange(0, 6));
        QVERIFY(h.isBeforeRange(10, 20));
        QVERIFY(!h.isBeforeRange(9, 20));
        const Memo m = memo(5, 10);
        QVERIFY(m.isAfterRange(0, 5));
        QVERIFY(m.isBeforeRange(10, 20));
    }

    // With one argument the overlap is tested against the range itself, which is then widened in
    // place and left alone on failure.
    void widenRange()
    {
        Highlight::Range range(3, 8);
        QVERIFY(coding(5, 12).extendRangeIfOverlapping(range));
        QCOMPARE(range, Highlight::Range(3, 12));
        range = Highlight::Range(3, 8);
        QVERIFY(!coding(8, 12).extendRangeIfOverlapping(range));
        QCOMPARE(range, Highlight::Range(3, 8));
        // Position 3 is common to 1 to 4 and 3 to 8, so this time the start moves and the end
        // stays at 8.
        QVERIFY(coding(1, 4).extendRangeIfOverlapping(range));
        QCOMPARE(range, Highlight::Range(1, 8));

        Memo::Range memoRange(0, 6);
        QVERIFY(memo(5, 9).extendRangeIfOverlapping(memoRange));
        QCOMPARE(memoRange, Memo::Range(0, 9));
        memoRange = Memo::Range(0, 5);
        QVERIFY(!memo(5, 9).extendRangeIfOverlapping(memoRange));
    }

    // Codings sort by ascending start, and for equal starts the longer one comes first: 5 to 20
    // precedes 5 to 9.
    void ordering()
    {
        QList<Highlight> codings{coding(5, 9), coding(2, 4), coding(5, 20)};
        std::sort(codings.begin(), codings.end());
        QCOMPARE(codings.at(0).start(), 2);
        QCOMPARE(codings.at(1).end(), 20);
        QCOMPARE(codings.at(2).end(), 9);
        // std::sort needs a strict order, in which no value is less than its equal.
        QVERIFY(!(coding(1, 3) < coding(1, 3)));

        QList<Memo> memos{memo(5, 9), memo(2, 4), memo(5, 20)};
        std::sort(memos.begin(), memos.end());
        QCOMPARE(memos.at(1).end(), 20);

        // Equality is by id alone.
        QVERIFY(coding(1, 2, -1) == coding(5, 9, -1));
        QVERIFY(!(coding(1, 2, 1) == coding(1, 2, 2)));
    }

    // The end follows from start and length, so changing either moves it. A length of 0 or below
    // makes the value invalid until a positive one is set.
    void setLength()
    {
        Highlight h = coding(3, 7);
        QVERIFY(h.isValid());
        h.setLength(0);
        QVERIFY(!h.isValid());
        QCOMPARE(h.end(), 3);
        h.setLength(4);
        QVERIFY(h.isValid());
        QCOMPARE(h.end(), 7);
        // Moving the start keeps the length of 4, so the end goes from 7 to 14.
        h.setStart(10);
        QCOMPARE(h.end(), 14);

        Memo m = memo(3, 7);
        m.setLength(-1);
        QVERIFY(!m.isValid());
        m.setLength(2);
        QVERIFY(m.isValid());
        QCOMPARE(m.end(), 5);
    }

    // The window begins at 10 in each row, and the new positions count from there. With length 20
    // it covers 10 to 30.
    void windowCopy_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("windowLength");
        QTest::addColumn<int>("newStart");
        QTest::addColumn<int>("newEnd");
        QTest::addColumn<bool>("valid");

        QTest::addRow("begins before the window") << 5 << 15 << 20 << 0 << 5 << true;
        QTest::addRow("inside") << 12 << 18 << 20 << 2 << 8 << true;
        QTest::addRow("ends after the window") << 25 << 35 << 20 << 15 << 20 << true;
        // The start is shifted to 25 but not clipped, while the end is clipped to 20. The length
        // of -5 is what marks the copy as lying outside.
        QTest::addRow("after the window") << 35 << 40 << 20 << 25 << 20 << false;
        // The start is raised to 0, but the end stays at 8 - 10 = -2, so again the length is
        // negative.
        QTest::addRow("before the window") << 2 << 8 << 20 << 0 << -2 << false;
        // A window length of -1 sets no upper limit, so the end 35 becomes 25 unclipped.
        QTest::addRow("to the end of the text") << 25 << 35 << -1 << 15 << 25 << true;
    }

    void windowCopy()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, windowLength);
        QFETCH(int, newStart);
        QFETCH(int, newEnd);
        QFETCH(bool, valid);

        const Highlight original = coding(start, end);
        const Highlight windowed(original, 10, windowLength);
        QCOMPARE(windowed.start(), newStart);
        QCOMPARE(windowed.end(), newEnd);
        QCOMPARE(windowed.length(), newEnd - newStart);
        QCOMPARE(windowed.isValid(), valid);
        QCOMPARE(windowed.highlightId(), original.highlightId());
        // The original keeps its positions: the copy has a record of its own.
        QCOMPARE(original.start(), start);

        const Memo windowedMemo(memo(start, end), 10, windowLength);
        QCOMPARE(windowedMemo.start(), newStart);
        QCOMPARE(windowedMemo.end(), newEnd);
        QCOMPARE(windowedMemo.isValid(), valid);
    }

    void explicitSharing()
    {
        Highlight a = coding(0, 5);
        Highlight b(a);
        Highlight c;
        c = a;
        // All three values see the move. The length stays 5, so the end read through c is 7.
        b.setStart(2);
        QCOMPARE(a.start(), 2);
        QCOMPARE(c.end(), 7);
        a.markDirty(true);
        QVERIFY(c.isDirty());

        // After detach() changes stay with the detached value.
        b.detach();
        b.setMotifId(9);
        b.setStart(4);
        QCOMPARE(a.motifId(), 2);
        QCOMPARE(a.start(), 2);
        a.setAuthor("z");
        QCOMPARE(b.author(), QStringLiteral("a"));
        QCOMPARE(c.author(), QStringLiteral("z"));
        // The detached record was copied after markDirty(), so it took the flag along.
        QVERIFY(b.isDirty());

        // A record with a single owner stays as it is.
        Highlight single = coding(1, 2);
        single.detach();
        QCOMPARE(single.start(), 1);

        Memo m1 = memo(0, 5);
        Memo m2(m1);
        m2.setContent("changed");
        QCOMPARE(m1.content(), QStringLiteral("changed"));
        m2.detach();
        m2.setContent("own");
        QCOMPARE(m1.content(), QStringLiteral("changed"));
    }
};

TESSARO_TEST_GUILESS_MAIN(CodingRangesTest)
#include "tst_codingranges.moc"
