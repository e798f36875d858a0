#pragma once

#include "filemanipulationcommand.h"
#include "question.h"

// Replaces a listed question by a changed copy; discarded when nothing that is sent changed.
class UpdateQuestionCommand : public FileManipulationCommand
{
public:
    UpdateQuestionCommand(const Question &question, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    Question m_storedQuestion;
    Question m_changedQuestion;
};
