#pragma once

#include "filemanipulationcommand.h"
#include "memo.h"

// Adds one memo with a new id and the current author. The flag is accepted for the callers'
// sake and has no effect.
class AddMemoCommand : public FileManipulationCommand
{
public:
    AddMemoCommand(const Memo &memo, TPJFile *file, bool unused = false,
                   QUndoCommand *parent = nullptr);

    // Runs the children, then saves the memo.
    void redo() override;
    // Removes the memo, then undoes the children.
    void undo() override;

    Memo memo() const { return m_memo; }

private:
    Memo m_memo;
};
