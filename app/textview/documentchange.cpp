/*
 * Carries a snapshot's codings and memos over one edit. The codings are moved, then merged, and
 * the memos are moved last, with adjustRange() working out the new ranges. Merging needs the moved
 * positions and codings in ascending order of start.
 */
#include "documentchange.h"

#include <algorithm>

// The removal is applied first, then the insertion. With position 3, removed 4 and added 2, [5,
// 10) is clipped to [3, 6) and shifted to [5, 8). Text inserted exactly at a range's start or end
// stays outside it.
bool DocumentChange::adjustRange(int &start, int &end) const
{
    // A range that was empty before the edit never yields false.
    const bool hadLength = end > start;
    if (removed > 0) {
        const int removedEnd = position + removed;
        auto clip = [&](int at) {
            if (at <= position)
                return at;
            return at >= removedEnd ? at - removed : position;
        };
        start = clip(start);
        end = clip(end);
        if (hadLength && end <= start)
            return false;
    }
    if (added > 0) {
        if (start >= position) {
            start += added;
            end += added;
        } else if (end > position) {
            end += added;
        }
    }
    return true;
}

bool DocumentChange::adjustHighlights()
{
    bool changed = false;
    // Backwards, so that removeAt() leaves the indexes still to visit unchanged.
    for (int i = highlights.size() - 1; i >= 0; --i) {
        const Highlight &coding = highlights.at(i);
        int start = coding.start();
        int end = coding.end();
        if (!adjustRange(start, end)) {
            highlights.removeAt(i);
            changed = true;
            continue;
        }
        if (start == coding.start() && end == coding.end())
            continue;
        Highlight &moved = highlights[i];
        moved.detach();
        moved.setStart(start);
        moved.setLength(end - start);
        moved.markDirty(true);
        changed = true;
    }
    return changed;
}

void DocumentChange::mergeHighlights()
{
    bool absorbedAny = false;
    for (int i = 0; i < highlights.size(); ++i) {
        bool absorbed = false;
        int j = i + 1;
        while (j < highlights.size()) {
            const Highlight &a = highlights.at(i);
            const Highlight &b = highlights.at(j);
            if (b.start() > a.end())
                break;
            if (b.motifId() != a.motifId()) {
                ++j;
                continue;
            }
            const bool overlap = a.start() < b.end() && b.start() < a.end();
            if (overlap || a.end() == b.start()) {
                const int end = qMax(a.end(), b.end());
                Highlight &widened = highlights[i];
                widened.detach();
                widened.setLength(end - widened.start());
                widened.markDirty(true);
                // The next coding slides into j and is compared with the widened range: [0, 5),
                // [5, 9) and [9, 12) of one motif become [0, 12).
                highlights.removeAt(j);
                absorbed = true;
                absorbedAny = true;
                continue;
            }
            if (!absorbed)
                break;
            ++j;
        }
    }
    if (absorbedAny)
        std::stable_sort(highlights.begin(), highlights.end());
}

void DocumentChange::adjustMemos()
{
    for (Memo &memo : memos) {
        int start = memo.start();
        int end = memo.end();
        // adjustRange() returned before the insertion step, so the emptied memo lands in front of
        // any inserted text.
        if (!adjustRange(start, end))
            start = end = position;
        if (start == memo.start() && end == memo.end())
            continue;
        memo.detach();
        memo.setStart(start);
        memo.setLength(end - start);
    }
}

void DocumentChange::processHighlights()
{
    if (adjustHighlights())
        highlightsChanged = true;
    mergeHighlights();
    adjustMemos();
}
