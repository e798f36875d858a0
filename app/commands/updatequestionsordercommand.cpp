/*
 * Saves a whole list of question ids as the new order and keeps the list read at construction for
 * undo.
 */
#include "updatequestionsordercommand.h"

#include "tpjfile.h"

UpdateQuestionsOrderCommand::UpdateQuestionsOrderCommand(const QList<QVariant> &orderedQuestionIds,
                                                         TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_newOrder(orderedQuestionIds)
    , m_oldOrder(file->questionIds())
{
    bool same = m_newOrder.size() == m_oldOrder.size();
    // Unequal sizes skip the loop, so at(i) stays in range for both lists; 1,3,2 against 1,2,3
    // stops after i = 1.
    for (int i = 0; same && i < m_newOrder.size(); ++i)
        same = m_newOrder.at(i).toInt() == m_oldOrder.at(i).toInt();
    if (m_newOrder.isEmpty() || same)
        invalidate();
}

void UpdateQuestionsOrderCommand::redo()
{
    write(m_newOrder);
}

void UpdateQuestionsOrderCommand::undo()
{
    write(m_oldOrder);
}

void UpdateQuestionsOrderCommand::write(const QList<QVariant> &ids)
{
    // The save stands first so that it also runs under a parent command; only the signal is then
    // held back, as it is after a failed save.
    if (file()->saveQuestionsOrder(ids) && !hasParent())
        emit file()->questionsChanged();
}
