#pragma once

#include "filemanipulationcommand.h"
#include "motifgroup.h"

// Takes a motif out of a group: removes the link, and stores it again on undo.
class DeleteMotifGroupCommand : public FileManipulationCommand
{
public:
    DeleteMotifGroupCommand(const MotifGroup &link, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    MotifGroup link() const { return m_link; }

private:
    MotifGroup m_link;
};
