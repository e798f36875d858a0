#pragma once

#include "filemanipulationcommand.h"
#include "group.h"

// Stores a new motif group.
class AddGroupCommand : public FileManipulationCommand
{
public:
    // Discarded when the group has no title or no id above 0.
    AddGroupCommand(const Group &group, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    Group group() const { return m_group; }

private:
    Group m_group;
};
