#pragma once

#include <QList>

// A half-open character range [start, start + length) of one answer's plain text.
struct AdvancedRange
{
    int start = 0;
    int length = 0;

    int end() const { return start + length; }

    // The zero, one or two pieces of this range outside `other`, in text order. An empty `other`
    // inside this range still splits it in two.
    QList<AdvancedRange> subtract(const AdvancedRange &other) const;

    bool operator==(const AdvancedRange &other) const
    {
        return start == other.start && length == other.length;
    }
    bool operator!=(const AdvancedRange &other) const { return !(*this == other); }
};
