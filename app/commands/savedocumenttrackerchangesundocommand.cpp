/*
 * Builds one undoable step out of child commands. The constructor compares the wanted answer with
 * the stored one and queues only the children the edit needs, in the order they have to run. Redo
 * and undo share one function that puts the batch and edit notices around those children. The
 * flags that choose the notices are set while constructing, so both directions open and close the
 * same ones.
 */
#include "savedocumenttrackerchangesundocommand.h"

#include "batchcreatehighlightscommand.h"
#include "batchdeletehighlightscommand.h"
#include "deletememocommand.h"
#include "motifcodings_p.h"
#include "tpjfile.h"
#include "updateanswercommand.h"
#include "updatememocommand.h"

SaveDocumentTrackerChangesUndoCommand::SaveDocumentTrackerChangesUndoCommand(
    const QuestionAnswer &answer, const QList<Highlight> &highlightsToDelete,
    const QList<Highlight> &highlightsToAdd, TPJFile *file, QUndoCommand *parent)
    : SaveDocumentTrackerChangesUndoCommand(answer, highlightsToDelete, highlightsToAdd, {}, file,
                                            parent)
{
}

SaveDocumentTrackerChangesUndoCommand::SaveDocumentTrackerChangesUndoCommand(
    const QuestionAnswer &answer, const QList<Highlight> &highlightsToDelete,
    const QList<Highlight> &highlightsToAdd, const QList<Memo> &movedMemos, TPJFile *file,
    QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_answer(answer)
{
    if (!m_answer.isValid()) {
        invalidate();
        return;
    }
    m_highlightsBatch = !highlightsToDelete.isEmpty() || !highlightsToAdd.isEmpty();

    // The pointer isn't kept: a child made with this command as its parent is owned and run by it.
    if (!highlightsToDelete.isEmpty())
        new BatchDeleteHighlightsCommand(highlightsToDelete, file, this);

    const QuestionAnswer stored = file->answer(m_answer.answerId());
    const bool textChanged = stored.answer() != m_answer.answer();
    if (textChanged) {
        // An equal-length change, such as "cat" to "dog", still gets its update command but isn't
        // an answer edit.
        m_answerEdit = stored.length() != m_answer.length();
        new UpdateAnswerCommand(m_answer, file, this);
    }

    // A memo whose whole range was deleted with the text goes with it, in the same step.
    for (const Memo &memo : movedMemos) {
        if (memo.length() > 0)
            new UpdateMemoCommand(memo, file, this);
        else
            new DeleteMemoCommand(memo.memoId(), file, this);
    }

    if (!highlightsToAdd.isEmpty()) {
        const QList<int> ids = MotifCodings::reserveCodingIds(file, highlightsToAdd.size());
        // Three codings with only two ids mark the whole command invalid, although children for
        // the deletions, text and memos already exist.
        if (ids.size() < highlightsToAdd.size()) {
            invalidate();
            return;
        }
        const QString author = currentAuthor();
        for (int i = 0; i < highlightsToAdd.size(); ++i) {
            Highlight added = highlightsToAdd.at(i);
            // The coding gets its own record before the id and author are set, so the caller's
            // list isn't changed with it.
            added.detach();
            added.markDirty(false);
            added.setHighlightId(ids.at(i));
            added.setAuthor(author);
            m_added.append(added);
        }
        new BatchCreateHighlightsCommand(m_added, file, this);
    }

    // A moved memo alone is enough for a step.
    if (!textChanged && !m_highlightsBatch && movedMemos.isEmpty())
        invalidate();
}

BatchOperationManager::Pair SaveDocumentTrackerChangesUndoCommand::getSourceIdQuestionId() const
{
    return BatchOperationManager::Pair(m_answer.sourceId(), m_answer.questionId());
}

void SaveDocumentTrackerChangesUndoCommand::doUndoRedo(bool undo)
{
    BatchOperationManager *batches = file()->operationManager();
    const BatchOperationManager::Pair pair = getSourceIdQuestionId();
    if (m_answerEdit)
        batches->beginEditAnswer(pair);
    if (m_highlightsBatch)
        batches->beginHighlightsBatchUpdate(pair);
    // The qualified call runs the children; a plain undo() would come back here through the
    // override.
    if (undo)
        FileManipulationCommand::undo();
    else
        FileManipulationCommand::redo();
    // Closed in the reverse order of opening, so the codings' batch stays nested in the answer
    // edit.
    if (m_highlightsBatch)
        batches->endHighlightsBatchUpdate(pair);
    if (m_answerEdit)
        batches->endEditAnswer(pair);
}
