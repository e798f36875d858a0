#pragma once

#include "filemanipulationcommand.h"
#include "question.h"

// Removes one listed question with its answers in every source (each with its codings and memos).
class DeleteQuestionCommand : public FileManipulationCommand
{
public:
    DeleteQuestionCommand(int questionId, TPJFile *file, QUndoCommand *parent = nullptr);

    // Removes the answers, then the question.
    void redo() override;
    // Saves the question, then brings back the answers.
    void undo() override;

    Question question() const { return m_question; }

private:
    Question m_question;
};
