#include "updateanswercommand.h"

#include "tpjfile.h"

UpdateAnswerCommand::UpdateAnswerCommand(const QuestionAnswer &answer, TPJFile *file,
                                         QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_changedAnswer(answer)
{
    if (!m_changedAnswer.isValid()) {
        invalidate();
        return;
    }
    m_storedAnswer = file->answer(m_changedAnswer.answerId());
    // A lookup that finds nothing gives a copy of the invalid answer, which counts as valid.
    if (!m_storedAnswer.isValid() || m_storedAnswer.answerId() < 1
        || m_storedAnswer.answerId() != m_changedAnswer.answerId())
        invalidate();
}

void UpdateAnswerCommand::redo()
{
    file()->saveAnswer(m_changedAnswer);
}

void UpdateAnswerCommand::undo()
{
    file()->saveAnswer(m_storedAnswer);
}
