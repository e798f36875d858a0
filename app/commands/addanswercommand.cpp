/*
 * Fixes the answer's id, author and time once at construction, so a redo after an undo stores the
 * same record and undo can find it by id.
 */
#include "addanswercommand.h"

#include "idmanager.h"
#include "tpjfile.h"

AddAnswerCommand::AddAnswerCommand(const QuestionAnswer &answer, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_answer(answer)
{
    m_answer.setAnswerId(IdManager::instance()->nextAnswerId());
    m_answer.setAuthor(currentAuthor());
    m_answer.setTimestamp(currentTimestamp());
}

void AddAnswerCommand::redo()
{
    file()->saveAnswer(m_answer);
}

void AddAnswerCommand::undo()
{
    file()->deleteAnswer(m_answer.answerId());
}
