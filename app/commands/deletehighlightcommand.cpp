/*
 * Holds one coding that redo deletes and undo saves again, whichever constructor supplied it.
 */
#include "deletehighlightcommand.h"

#include "tpjfile.h"

DeleteHighlightCommand::DeleteHighlightCommand(int highlightId, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_highlight(file->highlight(highlightId))
{
    if (!m_highlight.isValid())
        invalidate();
}

DeleteHighlightCommand::DeleteHighlightCommand(Highlight highlight, TPJFile *file,
                                               QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_highlight(highlight)
{
    // The caller may go on using its value, so a valid coding gets a record of its own here; later
    // edits then do not change what undo saves.
    if (!m_highlight.isValid())
        invalidate();
    else
        m_highlight.detach();
}

void DeleteHighlightCommand::redo()
{
    file()->deleteHighlight(m_highlight);
}

void DeleteHighlightCommand::undo()
{
    file()->saveHighlight(m_highlight);
}
