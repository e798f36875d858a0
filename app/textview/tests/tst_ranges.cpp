// Ranges of answer texts: cutting one range out of another, and a builder narrowed step by step
// by intersections and subtractions.

#include "rangebuilder.h"

#include <QtTest>

using Ranges = QList<AdvancedRange>;
// Two table-driven tests share one notation. The helpers turn half-open [start, end) pairs into
// the start and length that an AdvancedRange holds, and the toString specialisation prints a list
// back as pairs for the builder's failure message. The first test makes one cut per row; the
// second replays a list of steps on a single RangeBuilder and compares its whole content after
// every step, so what one step leaves is the input of the next. The metatype declarations let
// these types serve as columns of the test tables.
Q_DECLARE_METATYPE(Ranges)
Q_DECLARE_METATYPE(AdvancedRange)

namespace {

// [start, end) pairs as ranges.
Ranges ranges(std::initializer_list<std::pair<int, int>> pairs)
{
    Ranges result;
    for (const auto &[start, end] : pairs)
        result.append(AdvancedRange{start, end - start});
    return result;
}

// The second argument is an exclusive end, not a length: range(10, 30) has start 10 and length 20,
// and range(20, 20) is empty.
AdvancedRange range(int start, int end)
{
    return AdvancedRange{start, end - start};
}

// One builder step: '&' intersects with the range, '-' subtracts it.
struct Step
{
    char op;
    AdvancedRange range;
    // The builder's complete content after this step, in order; an empty list means that nothing
    // is left.
    Ranges expected;
};
using Steps = QList<Step>;

} // namespace

Q_DECLARE_METATYPE(Steps)

namespace QTest {
template<>
char *toString(const Ranges &list)
{
    QStringList parts;
    for (const AdvancedRange &r : list)
        parts.append(QStringLiteral("[%1, %2)").arg(r.start).arg(r.end()));
    // The temporary byte array dies with this statement, so the caller gets a heap copy of its
    // own.
    return qstrdup(parts.join(QLatin1Char(' ')).toUtf8().constData());
}
} // namespace QTest

class TestRanges : public QObject
{
    Q_OBJECT

private slots:
    void subtract_data()
    {
        QTest::addColumn<AdvancedRange>("self");
        QTest::addColumn<AdvancedRange>("other");
        QTest::addColumn<Ranges>("expected");
        const AdvancedRange base = range(10, 30);
        QTest::newRow("inside splits, before first")
            << base << range(15, 20) << ranges({{10, 15}, {20, 30}});
        QTest::newRow("overlapping start") << base << range(5, 15) << ranges({{15, 30}});
        QTest::newRow("overlapping end") << base << range(25, 40) << ranges({{10, 25}});
        QTest::newRow("covering") << base << range(0, 40) << Ranges();
        QTest::newRow("equal") << base << range(10, 30) << Ranges();
        // The end is exclusive: position 30 is not part of [10, 30), so a range that starts there
        // cuts nothing away.
        QTest::newRow("touching after") << base << range(30, 40) << ranges({{10, 30}});
        QTest::newRow("touching before") << base << range(0, 10) << ranges({{10, 30}});
        // An empty cut still splits: the two pieces touch at 20 and are not joined again.
        QTest::newRow("empty inside splits")
            << base << range(20, 20) << ranges({{10, 20}, {20, 30}});
        QTest::newRow("same start") << base << range(10, 20) << ranges({{20, 30}});
        QTest::newRow("same end") << base << range(20, 30) << ranges({{10, 20}});
        // The roles are swapped here: an empty range gives no piece at all, not an empty one.
        QTest::newRow("empty self inside") << range(20, 20) << base << Ranges();
    }
    void subtract()
    {
        QFETCH(AdvancedRange, self);
        QFETCH(AdvancedRange, other);
        QFETCH(Ranges, expected);
        QCOMPARE(self.subtract(other), expected);
    }

    void builder_data()
    {
        QTest::addColumn<AdvancedRange>("first");
        QTest::addColumn<Steps>("steps");
        QTest::newRow("narrowed to nothing, then stays empty")
            << range(10, 30)
            << Steps{{'&', range(20, 50), ranges({{20, 30}})},
                     {'-', range(22, 25), ranges({{20, 22}, {25, 30}})},
                     {'&', range(40, 50), Ranges()},
                     {'-', range(0, 5), Ranges()},
                     {'&', range(0, 100), Ranges()}};
        // [15, 40) meets [10, 15) only at its exclusive end. Such a piece is dropped, not kept as
        // an empty range.
        QTest::newRow("touching intersection removes")
            << range(10, 30)
            << Steps{{'-', range(15, 20), ranges({{10, 15}, {20, 30}})},
                     {'&', range(15, 40), ranges({{20, 30}})},
                     {'&', range(30, 40), Ranges()}};
        QTest::newRow("intersection keeps order")
            << range(0, 100)
            << Steps{{'-', range(20, 30), ranges({{0, 20}, {30, 100}})},
                     {'-', range(50, 60), ranges({{0, 20}, {30, 50}, {60, 100}})},
                     {'&', range(10, 70), ranges({{10, 20}, {30, 50}, {60, 70}})},
                     {'-', range(0, 35), ranges({{35, 50}, {60, 70}})}};
        QTest::newRow("empty first range") << range(5, 5) << Steps{{'&', range(0, 10), Ranges()}};
    }
    void builder()
    {
        QFETCH(AdvancedRange, first);
        QFETCH(Steps, steps);
        RangeBuilder builder(first);
        int index = 0;
        for (const Step &step : steps) {
            if (step.op == '&')
                builder.intersection(step.range);
            else
                builder.subtract(step.range);
            // Compared by hand so that the message can name the step, counted from 0. QFAIL leaves
            // the function, so no later step runs on a wrong state.
            if (builder.getRanges() != step.expected)
                QFAIL(qPrintable(QStringLiteral("step %1: %2 instead of %3")
                                     .arg(index)
                                     .arg(QString::fromUtf8(QTest::toString(builder.getRanges())))
                                     .arg(QString::fromUtf8(QTest::toString(step.expected)))));
            ++index;
        }
    }
};

QTEST_GUILESS_MAIN(TestRanges)
#include "tst_ranges.moc"
