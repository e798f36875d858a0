#pragma once

#include "highlight.h"
#include "memo.h"

#include <QList>

// What the tracker learns of one edit of the document.
struct ProcessChangeArgumentContainer
{
    int position = 0;
    int added = 0;
    int removed = 0;
    int revision = 0;
    int undoSteps = 0;
    int redoSteps = 0;
};

// One processed edit of a tracked text: where it happened, the document's undo steps and revision
// after it, and the snapshot of the text's codings and memos after it.
//
// An edit is the removal of [position, position + removed) followed by the insertion of added
// characters at position. A snapshot shares the records of the codings and memos that an edit did
// not change with the snapshot it was copied from; a record is detached before it changes.
struct DocumentChange
{
    int position = 0;
    int added = 0;
    int removed = 0;
    int undoSteps = 0;
    QList<Highlight> highlights;
    QList<Memo> memos;
    bool highlightsChanged = false;
    int revision = 0;

    // Moves the snapshot's codings and memos to the edit: codings are shifted, grown, clipped or
    // removed, then the codings of one motif that overlap or touch are merged; memos move by the
    // same rule, without merging, and one whose whole range was removed stays at the position
    // with no length. Changed codings are marked dirty.
    void processHighlights();

    // The range [start, end) after the edit; false when the removal took all of it.
    bool adjustRange(int &start, int &end) const;

private:
    // The first pass over the codings; true when it changed any.
    bool adjustHighlights();
    void mergeHighlights();
    void adjustMemos();
};
