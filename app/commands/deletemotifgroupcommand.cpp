/*
 * Keeps one link between a motif and a group; redo deletes it and undo saves it, leaving motif and
 * group themselves alone.
 */
#include "deletemotifgroupcommand.h"

#include "tpjfile.h"

DeleteMotifGroupCommand::DeleteMotifGroupCommand(const MotifGroup &link, TPJFile *file,
                                                 QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_link(link)
{
    if (!m_link.isValid())
        invalidate();
}

void DeleteMotifGroupCommand::redo()
{
    file()->deleteMotifGroup(m_link);
}

void DeleteMotifGroupCommand::undo()
{
    file()->saveMotifGroup(m_link);
}
