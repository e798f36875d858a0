/*
 * Deletes a question by running one answer deletion per source that has an answer to it, then
 * removing the question. The children are chosen in the constructor, so answers added later are
 * not part of the command.
 */
#include "deletequestioncommand.h"

#include "deleteanswercommand.h"
#include "tpjfile.h"

DeleteQuestionCommand::DeleteQuestionCommand(int questionId, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_question(file->getQuestionModel()->findItemWithId(questionId))
{
    // A lookup that finds nothing gives a copy of the invalid question, which counts as valid.
    if (!m_question.isValid() || questionId < 1 || m_question.questionId() != questionId) {
        invalidate();
        return;
    }
    // Goes through the answers of all sources; a question answered in three sources gets three
    // children.
    for (const QuestionAnswer &answer : file->getQuestionAnswerModel()->items()) {
        if (answer.questionId() == m_question.questionId())
            new DeleteAnswerCommand(answer.answerId(), file, this);
    }
}

void DeleteQuestionCommand::redo()
{
    FileManipulationCommand::redo();
    file()->deleteQuestion(m_question.questionId());
}

void DeleteQuestionCommand::undo()
{
    // The question has to exist before its answers are saved again.
    file()->saveQuestion(m_question, true);
    FileManipulationCommand::undo();
}
