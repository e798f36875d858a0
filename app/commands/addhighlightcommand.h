#pragma once

#include "filemanipulationcommand.h"
#include "highlight.h"

// Adds one coding. Unless skipMerge is set, the coding first joins the stored codings of the same
// motif in the same text: a stored coding that already covers it discards the command, and the
// overlapping codings of the current author are removed by child commands while the new coding
// widens to cover them. Only a coding that is still to be saved takes a new id and the author.
class AddHighlightCommand : public FileManipulationCommand
{
public:
    AddHighlightCommand(const Highlight &highlight, TPJFile *file, bool skipMerge = false,
                        QUndoCommand *parent = nullptr);

    // Removes the merged codings, then saves the new one.
    void redo() override;
    // Removes the new coding, then brings the merged ones back.
    void undo() override;

    Highlight highlight() const { return m_highlight; }

private:
    void mergeIntersections();

    Highlight m_highlight;
};
