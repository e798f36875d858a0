#pragma once

// A half-open character range [start, start + length) of one answer's plain text.
struct AdvancedRange
{
    int start = 0;
    int length = 0;

    int end() const { return start + length; }

    bool operator==(const AdvancedRange &other) const
    {
        return start == other.start && length == other.length;
    }
    bool operator!=(const AdvancedRange &other) const { return !(*this == other); }
};
