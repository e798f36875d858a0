#pragma once

#include "documentchange.h"

#include <QList>

// The tracker's records: the codings and memos as loaded, one change per processed edit and the
// snapshot that is shown and saved.
class DocumentChangeTrackerPrivate
{
public:
    QList<Highlight> initialHighlights;
    QList<Memo> initialMemos;
    QList<DocumentChange> changes;
    int lastRevision = 0;
    bool undo = false;
    QList<Highlight> currentHighlights;
    QList<Memo> currentMemos;

    // The snapshot that an edit leaving undoSteps undo steps starts from: the last one, or, for an
    // undo, the one of the most recent earlier change with that many steps, else the initial one.
    // Sets the undo flag for an undo.
    const DocumentChange &mostRecentHighlightsForUndoStepCount(int undoSteps);

    // The initial codings and memos, sorted, with the current ones as copies of them.
    void setInitial(const QList<Highlight> &highlights, const QList<Memo> &memos);

private:
    DocumentChange m_initial;
};
