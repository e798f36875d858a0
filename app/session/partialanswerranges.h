#pragma once

#include "advancedrange.h"

#include <QList>

// The passages that the partial answers of one answer show, computed from the ranges of its
// codings. Both take the codings in any order: they are sorted by start first, so the passages
// come out in text order, disjoint and not touching.
class PartialAnswerRanges
{
public:
    // The coded ranges merged: overlapping or touching ranges become one.
    static QList<AdvancedRange> merged(QList<AdvancedRange> codings);
    // The passages where a coding of the first list overlaps codings of the second (touching
    // does not count): each such coding widened to the whole extent of the codings it meets,
    // taken in order of their starts, then merged.
    static QList<AdvancedRange> overlaps(QList<AdvancedRange> first, QList<AdvancedRange> second);
};
