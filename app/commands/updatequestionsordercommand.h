#pragma once

#include "filemanipulationcommand.h"

#include <QList>
#include <QVariant>

// Gives the questions a new order (the orders 1 to n in the order of the listed ids) as one step;
// undo writes the order that the service listed before. Discarded for an empty list and for the
// order that already holds.
class UpdateQuestionsOrderCommand : public FileManipulationCommand
{
public:
    UpdateQuestionsOrderCommand(const QList<QVariant> &orderedQuestionIds, TPJFile *file,
                                QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    void write(const QList<QVariant> &ids);

    QList<QVariant> m_newOrder;
    QList<QVariant> m_oldOrder;
};
