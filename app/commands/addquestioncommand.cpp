/*
 * Creates one child command for each source listed at construction; sources listed later get no
 * answer from this command.
 */
#include "addquestioncommand.h"

#include "addanswercommand.h"
#include "idmanager.h"
#include "tpjfile.h"

AddQuestionCommand::AddQuestionCommand(const Question &question, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_question(question)
{
    // Must be settled before the loop, since each child copies this id into its answer.
    if (m_question.questionId() < 1)
        m_question.setQuestionId(IdManager::instance()->nextQuestionId());
    // The -1 and the empty time are placeholders that AddAnswerCommand replaces in its
    // constructor.
    for (const Source &source : file->getSourceModel()->items())
        new AddAnswerCommand(QuestionAnswer(-1, m_question.questionId(), source.sourceId(),
                                            QString(), QString(), QDateTime()),
                             file, this);
}

void AddQuestionCommand::redo()
{
    file()->saveQuestion(m_question, true);
    FileManipulationCommand::redo();
}

void AddQuestionCommand::undo()
{
    FileManipulationCommand::undo();
    file()->deleteQuestion(m_question.questionId());
}
