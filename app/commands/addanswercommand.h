#pragma once

#include "filemanipulationcommand.h"
#include "questionanswer.h"

// Adds one answer, always under a new id, stamped with the current author and time.
class AddAnswerCommand : public FileManipulationCommand
{
public:
    AddAnswerCommand(const QuestionAnswer &answer, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    QuestionAnswer answer() const { return m_answer; }

private:
    QuestionAnswer m_answer;
};
