#pragma once

#include "filemanipulationcommand.h"
#include "questionanswer.h"

// Replaces a listed answer by a changed copy; an unchanged copy is still a step.
class UpdateAnswerCommand : public FileManipulationCommand
{
public:
    UpdateAnswerCommand(const QuestionAnswer &answer, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    QuestionAnswer changedAnswer() const { return m_changedAnswer; }
    QuestionAnswer storedAnswer() const { return m_storedAnswer; }

private:
    QuestionAnswer m_changedAnswer;
    QuestionAnswer m_storedAnswer;
};
