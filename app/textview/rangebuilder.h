#pragma once

#include "advancedrange.h"

#include <QList>

// A list of ranges of one answer text, built up range by range.
class RangeBuilder
{
public:
    RangeBuilder() = default;
    explicit RangeBuilder(const AdvancedRange &first);

    // Appends the range, unless it overlaps or touches the last range of the list: then the last
    // range is widened to cover both. Only the last range is compared, so the list stays
    // disjoint when ranges are added in order of their starts.
    void addRange(const AdvancedRange &range);

    // Replaces each current range by its part inside `range`; empty parts are dropped.
    void intersection(const AdvancedRange &range);
    // Replaces each current range by its pieces outside `range`.
    void subtract(const AdvancedRange &range);

    QList<AdvancedRange> getRanges() const { return m_ranges; }

private:
    QList<AdvancedRange> m_ranges;
};
