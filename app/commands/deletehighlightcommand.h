#pragma once

#include "filemanipulationcommand.h"
#include "highlight.h"

// Removes one coding, given by its id (read from the service) or as a value.
class DeleteHighlightCommand : public FileManipulationCommand
{
public:
    DeleteHighlightCommand(int highlightId, TPJFile *file, QUndoCommand *parent = nullptr);
    DeleteHighlightCommand(Highlight highlight, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    Highlight highlight() const { return m_highlight; }

private:
    Highlight m_highlight;
};
