#pragma once

#include "filemanipulationcommand.h"
#include "memo.h"

// Removes the memo with that id, as the service holds it.
class DeleteMemoCommand : public FileManipulationCommand
{
public:
    DeleteMemoCommand(int memoId, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    Memo memo() const { return m_memo; }

private:
    Memo m_memo;
};
