#pragma once

#include "filemanipulationcommand.h"
#include "motifgroup.h"

// Takes a motif out of a group: removes one link.
class DeleteMotifGroupCommand : public FileManipulationCommand
{
public:
    // Discarded when the link lacks a motif or a group.
    DeleteMotifGroupCommand(const MotifGroup &link, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    // Stores the link again with its id.
    void undo() override;

    MotifGroup link() const { return m_link; }

private:
    MotifGroup m_link;
};
