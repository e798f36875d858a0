#pragma once

#include "filemanipulationcommand.h"
#include "questionanswer.h"

// Removes one listed answer with its codings and memos, each kind in one batch (empty batches
// included).
class DeleteAnswerCommand : public FileManipulationCommand
{
public:
    DeleteAnswerCommand(int answerId, TPJFile *file, QUndoCommand *parent = nullptr);

    // Removes the codings, then the memos, then the answer.
    void redo() override;
    // Saves the answer, then brings back the memos and then the codings.
    void undo() override;

    QuestionAnswer answer() const { return m_answer; }

private:
    QuestionAnswer m_answer;
};
