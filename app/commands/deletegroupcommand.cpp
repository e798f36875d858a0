/*
 * Deletes a group by running one child per motif link and then removing the group itself. The
 * links are looked up only in the constructor, so redo repeats the same set each time.
 */
#include "deletegroupcommand.h"

#include "deletemotifgroupcommand.h"
#include "groupmodel.h"
#include "motifgroupmodel.h"
#include "tpjfile.h"

DeleteGroupCommand::DeleteGroupCommand(int groupId, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_group(file->getGroupModel()->findItemWithId(groupId))
{
    if (!m_group.isValid()) {
        invalidate();
        return;
    }
    for (const MotifGroup &link : file->getMotifGroupModel()->findWithGroup(groupId))
        new DeleteMotifGroupCommand(link, file, this);
}

void DeleteGroupCommand::redo()
{
    FileManipulationCommand::redo();
    file()->deleteGroup(m_group);
}

void DeleteGroupCommand::undo()
{
    // The group has to be back before the children store links that refer to it.
    file()->saveGroup(m_group);
    FileManipulationCommand::undo();
}
