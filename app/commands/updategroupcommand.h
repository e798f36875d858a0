#pragma once

#include "group.h"
#include "imodelupdatefilemanipulationcommand.h"

// Renames a listed group.
class UpdateGroupCommand : public IModelUpdateFileManipulationCommand<Group>
{
public:
    // Discarded when the group is not listed, when the title is unchanged, and when the new title
    // is empty: a group without a title could never be renamed or removed again.
    UpdateGroupCommand(const Group &group, TPJFile *file, QUndoCommand *parent = nullptr);

protected:
    Group findOldModel(const Group &model) const override;
    void saveModel(const Group &model) override;
};
