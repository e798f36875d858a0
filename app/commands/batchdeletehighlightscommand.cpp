/*
 * Counterpart of the batch creation: redo deletes the kept codings in a single call, and undo
 * saves the same list again.
 */
#include "batchdeletehighlightscommand.h"

#include "batchcopies_p.h"
#include "tpjfile.h"

#include <QDebug>

BatchDeleteHighlightsCommand::BatchDeleteHighlightsCommand(const QList<Highlight> &highlights,
                                                           TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_highlights(highlights)
{
    // Undo depends on this list alone, so the codings get their own records before anything is
    // deleted.
    if (!detachUntilInvalid(m_highlights))
        invalidate();
}

void BatchDeleteHighlightsCommand::redo()
{
    file()->batchDeleteHighlights(m_highlights);
}

void BatchDeleteHighlightsCommand::undo()
{
    qDebug() << "UNDOING DELETE HIGHLIGHTS";
    file()->batchSaveHighlights(m_highlights);
}
