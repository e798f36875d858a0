#pragma once

#include "filemanipulationcommand.h"
#include "memo.h"

// Replaces a stored memo by a changed copy; discarded when the service lacks the memo or the copy
// changes none of the fields that are sent.
class UpdateMemoCommand : public FileManipulationCommand
{
public:
    UpdateMemoCommand(const Memo &memo, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    Memo storedMemo() const { return m_storedMemo; }
    Memo changedMemo() const { return m_changedMemo; }

private:
    Memo m_storedMemo;
    Memo m_changedMemo;
};
