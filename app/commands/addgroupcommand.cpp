/*
 * Keeps its own copy of the group, so redo and undo hand the same record to the file however often
 * they alternate.
 */
#include "addgroupcommand.h"

#include "tpjfile.h"

AddGroupCommand::AddGroupCommand(const Group &group, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_group(group)
{
    if (!m_group.isValid())
        invalidate();
}

void AddGroupCommand::redo()
{
    file()->saveGroup(m_group);
}

void AddGroupCommand::undo()
{
    file()->deleteGroup(m_group);
}
