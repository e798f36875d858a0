#pragma once

#include <QPair>

#include <algorithm>

// The half-open character range [start, end) that a coding or a memo covers in its answer text,
// with the arithmetic both share. It is a base of their shared records, so every value that
// shares a record sees the same range.
struct TextRange
{
    int start = -1;
    int length = -1;
    int end = -1;
    // False for a record that was not read completely or whose range is empty.
    bool dataValid = false;

    // Each keeps `end` at start + length and answers whether the value changed.
    bool setStart(int newStart)
    {
        if (start == newStart)
            return false;
        start = newStart;
        end = start + length;
        return true;
    }
    // A length of 0 or less makes the record invalid.
    bool setLength(int newLength)
    {
        if (length == newLength)
            return false;
        length = newLength;
        end = start + length;
        dataValid = length > 0;
        return true;
    }

    // Moves the range into the positions of the part of the text that begins at offset and has
    // windowLength characters (a negative length: to the end of the text), clipped to that part.
    void moveToWindow(int offset, int windowLength)
    {
        start -= offset;
        if (start < 0) {
            length += start;
            start = 0;
        }
        end = start + length;
        if (windowLength >= 0 && end > windowLength) {
            end = windowLength;
            length = end - start;
        }
        dataValid = length > 0;
    }

    // By start; at equal starts the longer range first.
    bool precedes(const TextRange &other) const
    {
        if (start != other.start)
            return start < other.start;
        return end > other.end;
    }

    bool overlaps(const TextRange &other) const { return start < other.end && other.start < end; }
    bool overlaps(int from, int to) const { return start < to && end > from; }
    bool isAfterRange(int to) const { return start >= to; }
    bool isBeforeRange(int from) const { return end <= from; }

    // Widens range to cover this one when the two overlap.
    bool extendIfOverlapping(QPair<int, int> &range) const
    {
        if (!overlaps(range.first, range.second))
            return false;
        range.first = std::min(range.first, start);
        range.second = std::max(range.second, end);
        return true;
    }
    // Widens range to cover this one and other; the caller has found that they overlap.
    void extendToBoth(QPair<int, int> &range, const TextRange &other) const
    {
        range.first = std::min({range.first, start, other.start});
        range.second = std::max({range.second, end, other.end});
    }
};
