/*
 * Reads the memo once, when the command is built; redo deletes that memo and undo saves it again.
 */
#include "deletememocommand.h"

#include "tpjfile.h"

DeleteMemoCommand::DeleteMemoCommand(int memoId, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_memo(file->memo(memoId))
{
    if (!m_memo.isValid())
        invalidate();
}

void DeleteMemoCommand::redo()
{
    file()->deleteMemo(m_memo);
}

void DeleteMemoCommand::undo()
{
    file()->saveMemo(m_memo);
}
