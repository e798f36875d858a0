#pragma once

#include "filemanipulationcommand.h"
#include "group.h"

// Removes one listed group together with the links of its motifs, one child per link, as they
// were when the command was built.
class DeleteGroupCommand : public FileManipulationCommand
{
public:
    // Discarded when the group model does not list groupId.
    DeleteGroupCommand(int groupId, TPJFile *file, QUndoCommand *parent = nullptr);

    // Removes the links, then the group.
    void redo() override;
    // Stores the group again, then its links, the last removed first.
    void undo() override;

    Group group() const { return m_group; }

private:
    Group m_group;
};
