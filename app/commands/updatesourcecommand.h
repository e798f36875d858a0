#pragma once

#include "filemanipulationcommand.h"
#include "source.h"

// Replaces a listed source by a changed copy; discarded when nothing that is sent changed.
class UpdateSourceCommand : public FileManipulationCommand
{
public:
    UpdateSourceCommand(const Source &source, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    Source m_changedSource;
    Source m_storedSource;
};
