#pragma once

#include "filemanipulationcommand.h"
#include "source.h"

// Removes one listed source with its answers (each with its codings and memos) and its metadata
// links.
class DeleteSourceCommand : public FileManipulationCommand
{
public:
    DeleteSourceCommand(int sourceId, TPJFile *file, QUndoCommand *parent = nullptr);

    // Removes the answers, then the links, then the source.
    void redo() override;
    // Saves the source, then brings back the links and then the answers.
    void undo() override;

    Source source() const { return m_source; }

private:
    Source m_source;
};
