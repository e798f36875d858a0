/*
 * Joins, cuts and intersects ranges of text positions, each a start and a length whose end is
 * exclusive. RangeBuilder keeps the running list and applies each operation to it in place, using
 * AdvancedRange::subtract for the cuts.
 */
#include "rangebuilder.h"

#include <algorithm>

QList<AdvancedRange> AdvancedRange::subtract(const AdvancedRange &other) const
{
    const int s = start;
    const int e = end();
    const int a = other.start;
    const int b = other.end();
    // Wholly covered: nothing is left.
    if (s >= a && e <= b)
        return {};
    // Ranges that merely touch do not overlap, so this one stays whole.
    if (!(s < b && a < e))
        return {*this};
    QList<AdvancedRange> pieces;
    // The other range lies inside. Cutting 3 to 5 out of 0 to 10 leaves 0 to 3 and 5 to 10; a side
    // of no length is dropped.
    if (a >= s && e >= b) {
        if (a > s)
            pieces.append({s, a - s});
        if (e > b)
            pieces.append({b, e - b});
    } else if (a < s) {
        if (e > b)
            pieces.append({b, e - b});
    } else if (a > s) {
        pieces.append({s, a - s});
    }
    return pieces;
}

RangeBuilder::RangeBuilder(const AdvancedRange &first)
    : m_ranges{first}
{
}

void RangeBuilder::addRange(const AdvancedRange &range)
{
    if (m_ranges.isEmpty()) {
        m_ranges.append(range);
        return;
    }
    AdvancedRange &last = m_ranges.last();
    // Strict comparisons, so 0 to 5 and 5 to 8 join into 0 to 8.
    if (range.end() < last.start || last.end() < range.start) {
        m_ranges.append(range);
        return;
    }
    const int start = std::min(last.start, range.start);
    const int end = std::max(last.end(), range.end());
    last.start = start;
    last.length = end - start;
}

void RangeBuilder::intersection(const AdvancedRange &range)
{
    QList<AdvancedRange> kept;
    for (const AdvancedRange &current : qAsConst(m_ranges)) {
        const int start = std::max(current.start, range.start);
        const int end = std::min(current.end(), range.end());
        if (end - start > 0)
            kept.append({start, end - start});
    }
    m_ranges = kept;
}

void RangeBuilder::subtract(const AdvancedRange &range)
{
    QList<AdvancedRange> remaining;
    for (const AdvancedRange &current : qAsConst(m_ranges))
        remaining.append(current.subtract(range));
    m_ranges = remaining;
}
