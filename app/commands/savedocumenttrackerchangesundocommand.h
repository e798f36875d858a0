#pragma once

#include "batchoperationmanager.h"
#include "filemanipulationcommand.h"
#include "highlight.h"
#include "memo.h"
#include "questionanswer.h"

#include <QList>

// Saves an in-place edit of an answer's text as one step: the codings the edit removed or
// changed are deleted as one batch, the answer takes its new text, the memos the edit moved are
// saved at their new ranges, and the changed codings are added as one batch of new codings, with
// new ids from one request and the current author. Undo runs the same in reverse order.
//
// While it runs, the answer's codings are one batch, and when the plain text's length changed the
// answer is one answer edit, so that the text's models reload once.
class SaveDocumentTrackerChangesUndoCommand : public FileManipulationCommand
{
public:
    SaveDocumentTrackerChangesUndoCommand(const QuestionAnswer &answer,
                                          const QList<Highlight> &highlightsToDelete,
                                          const QList<Highlight> &highlightsToAdd, TPJFile *file,
                                          QUndoCommand *parent = nullptr);
    // The same, with the memos the edit moved.
    SaveDocumentTrackerChangesUndoCommand(const QuestionAnswer &answer,
                                          const QList<Highlight> &highlightsToDelete,
                                          const QList<Highlight> &highlightsToAdd,
                                          const QList<Memo> &movedMemos, TPJFile *file,
                                          QUndoCommand *parent = nullptr);

    void redo() override { doUndoRedo(false); }
    void undo() override { doUndoRedo(true); }

    BatchOperationManager::Pair getSourceIdQuestionId() const;
    bool isAnswerEdit() const { return m_answerEdit; }
    bool isHighlightsBatch() const { return m_highlightsBatch; }
    // The codings as they are added, with their new ids.
    QList<Highlight> addedHighlights() const { return m_added; }

private:
    void doUndoRedo(bool undo);

    QuestionAnswer m_answer;
    bool m_answerEdit = false;
    bool m_highlightsBatch = false;
    QList<Highlight> m_added;
};
