/*
 * Stores one link on redo and deletes it on undo, with the id settled at construction so both name
 * the same link.
 */
#include "addmotifgroupcommand.h"

#include "idmanager.h"
#include "tpjfile.h"

AddMotifGroupCommand::AddMotifGroupCommand(const MotifGroup &link, TPJFile *file,
                                           QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_link(link)
{
    // Checked before the id is requested, so a refused link takes none.
    if (!m_link.isValid()) {
        invalidate();
        return;
    }
    if (m_link.id() <= 0)
        m_link.setId(IdManager::instance()->nextMotifGroupId());
}

void AddMotifGroupCommand::redo()
{
    file()->saveMotifGroup(m_link);
}

void AddMotifGroupCommand::undo()
{
    file()->deleteMotifGroup(m_link);
}
