#include "updatememocommand.h"

#include "tpjfile.h"

UpdateMemoCommand::UpdateMemoCommand(const Memo &memo, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_changedMemo(memo)
{
    // A copy of its own: the caller's value may change after the push, the command's must not.
    m_changedMemo.detach();
    m_storedMemo = file->memo(m_changedMemo.memoId());
    if (!m_storedMemo.isValid() || m_storedMemo.hasSameValues(m_changedMemo))
        invalidate();
}

void UpdateMemoCommand::redo()
{
    file()->saveMemo(m_changedMemo);
}

void UpdateMemoCommand::undo()
{
    file()->saveMemo(m_storedMemo);
}
