#pragma once

#include "filemanipulationcommand.h"
#include "question.h"

// Adds one question, under a new id when it has none, with an empty answer of every listed
// source.
class AddQuestionCommand : public FileManipulationCommand
{
public:
    AddQuestionCommand(const Question &question, TPJFile *file, QUndoCommand *parent = nullptr);

    // Saves the question, then adds its answers.
    void redo() override;
    // Removes the answers, then the question.
    void undo() override;

    Question question() const { return m_question; }

private:
    Question m_question;
};
