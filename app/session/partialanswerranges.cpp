/*
 * Computes text passages from coding ranges by sorting them and joining them through RangeBuilder.
 * overlaps() first widens each coding of one list over those it meets in the other, then passes
 * the results to merged(), so both functions end in the same merge.
 */
#include "partialanswerranges.h"

#include "rangebuilder.h"

#include <algorithm>

namespace {

void sortByStart(QList<AdvancedRange> &ranges)
{
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const AdvancedRange &a, const AdvancedRange &b) {
                         return a.start < b.start;
                     });
}

} // namespace

QList<AdvancedRange> PartialAnswerRanges::merged(QList<AdvancedRange> codings)
{
    sortByStart(codings);
    RangeBuilder builder;
    for (const AdvancedRange &range : qAsConst(codings))
        builder.addRange(range);
    return builder.getRanges();
}

QList<AdvancedRange> PartialAnswerRanges::overlaps(QList<AdvancedRange> first,
                                                   QList<AdvancedRange> second)
{
    // Both lists are taken by value, so sorting leaves the caller's order alone.
    sortByStart(first);
    // Widening depends on this order: a coding 0 to 10 meets 8 to 15, grows to 15, and only then
    // reaches 14 to 20, ending as 0 to 20.
    sortByStart(second);
    QList<AdvancedRange> candidates;
    for (const AdvancedRange &coding : qAsConst(first)) {
        AdvancedRange candidate = coding;
        bool found = false;
        // Later codings are tested against the candidate widened so far.
        for (const AdvancedRange &other : qAsConst(second)) {
            if (candidate.start < other.end() && other.start < candidate.end()) {
                found = true;
                const int start = std::min(candidate.start, other.start);
                const int end = std::max(candidate.end(), other.end());
                // The second member is a length, not an end.
                candidate = AdvancedRange{start, end - start};
            }
        }
        if (found)
            candidates.append(candidate);
    }
    // A widened candidate may start before an earlier one: merge them in text order.
    return merged(candidates);
}
