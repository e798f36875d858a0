/*
 * Deletes an answer through two child batches and one call of its own. The constructor reads the
 * answer, its codings and its memos; redo and undo work from these values and query nothing again.
 */
#include "deleteanswercommand.h"

#include "batchdeletehighlightscommand.h"
#include "batchdeletememoscommand.h"
#include "tpjfile.h"

DeleteAnswerCommand::DeleteAnswerCommand(int answerId, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_answer(file->answer(answerId))
{
    // A lookup that finds nothing gives a copy of the invalid answer, which counts as valid.
    if (!m_answer.isValid() || answerId < 1 || m_answer.answerId() != answerId) {
        invalidate();
        return;
    }
    // Codings and memos are found by the pair of source and question, not by the answer id.
    new BatchDeleteHighlightsCommand(file->highlights(m_answer.sourceId(), m_answer.questionId()),
                                     file, this);
    new BatchDeleteMemosCommand(file->memos(m_answer.sourceId(), m_answer.questionId()), file, this);
}

void DeleteAnswerCommand::redo()
{
    FileManipulationCommand::redo();
    file()->deleteAnswer(m_answer.answerId());
}

void DeleteAnswerCommand::undo()
{
    // The answer comes first, so that the children restore into an existing answer.
    file()->saveAnswer(m_answer);
    FileManipulationCommand::undo();
}
