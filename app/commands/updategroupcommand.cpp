/*
 * Renames a group by finding its listed state through the group id and handing either state to
 * saveGroup().
 */
#include "updategroupcommand.h"

#include "groupmodel.h"
#include "tpjfile.h"

UpdateGroupCommand::UpdateGroupCommand(const Group &group, TPJFile *file, QUndoCommand *parent)
    : IModelUpdateFileManipulationCommand<Group>(group, file, parent)
{
    // Called here because a base constructor could not yet reach this class's findOldModel().
    init();
    if (group.title().isEmpty())
        invalidate();
}

Group UpdateGroupCommand::findOldModel(const Group &model) const
{
    return file()->getGroupModel()->findItemWithId(model.groupId());
}

void UpdateGroupCommand::saveModel(const Group &model)
{
    file()->saveGroup(model);
}
