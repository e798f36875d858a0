/*
 * Prepares its copy of the memo at construction; redo and undo then pass that record to the file,
 * in mirrored order around the child commands.
 */
#include "addmemocommand.h"

#include "idmanager.h"
#include "tpjfile.h"

AddMemoCommand::AddMemoCommand(const Memo &memo, TPJFile *file, bool unused, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_memo(memo)
{
    Q_UNUSED(unused)
    if (!m_memo.isValid()) {
        // Returning here keeps a refused memo from requesting an id.
        invalidate();
        return;
    }
    m_memo.detach();
    if (isValid()) {
        m_memo.setMemoId(IdManager::instance()->nextMemoId());
        m_memo.setAuthor(currentAuthor());
    }
}

void AddMemoCommand::redo()
{
    FileManipulationCommand::redo();
    file()->saveMemo(m_memo);
}

void AddMemoCommand::undo()
{
    file()->deleteMemo(m_memo);
    FileManipulationCommand::undo();
}
