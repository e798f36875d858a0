#include "rangebuilder.h"

#include <algorithm>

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
    if (range.end() < last.start || last.end() < range.start) {
        m_ranges.append(range);
        return;
    }
    const int start = std::min(last.start, range.start);
    const int end = std::max(last.end(), range.end());
    last.start = start;
    last.length = end - start;
}
