/*
 * Keeps one list of codings for its whole life: redo saves it in a single call and undo deletes
 * that same list.
 */
#include "batchcreatehighlightscommand.h"

#include "batchcopies_p.h"
#include "tpjfile.h"

BatchCreateHighlightsCommand::BatchCreateHighlightsCommand(const QList<Highlight> &highlights,
                                                           TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_highlights(highlights)
{
    // Detaching stops at the first invalid coding; the rest stay as they were, as the command is
    // discarded.
    if (!detachUntilInvalid(m_highlights))
        invalidate();
}

void BatchCreateHighlightsCommand::redo()
{
    file()->batchSaveHighlights(m_highlights);
}

void BatchCreateHighlightsCommand::undo()
{
    file()->batchDeleteHighlights(m_highlights);
}
