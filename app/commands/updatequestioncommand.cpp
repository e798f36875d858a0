#include "updatequestioncommand.h"

#include "tpjfile.h"

UpdateQuestionCommand::UpdateQuestionCommand(const Question &question, TPJFile *file,
                                             QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_storedQuestion(file->question(question.questionId()))
    , m_changedQuestion(question)
{
    // A lookup that finds nothing gives a copy of the invalid question, which counts as valid.
    if (!m_storedQuestion.isValid() || m_storedQuestion.questionId() < 1
        || m_storedQuestion.questionId() != m_changedQuestion.questionId()
        || m_storedQuestion.hasSameValues(m_changedQuestion))
        invalidate();
}

void UpdateQuestionCommand::redo()
{
    file()->saveQuestion(m_changedQuestion, true);
}

void UpdateQuestionCommand::undo()
{
    file()->saveQuestion(m_storedQuestion, true);
}
