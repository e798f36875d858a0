#pragma once

#include "filemanipulationcommand.h"
#include "memo.h"

#include <QList>

// Removes a list of memos as one batch; one invalid memo discards the whole command, and an empty
// list is a valid command.
class BatchDeleteMemosCommand : public FileManipulationCommand
{
public:
    BatchDeleteMemosCommand(const QList<Memo> &memos, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    QList<Memo> memos() const { return m_memos; }

private:
    QList<Memo> m_memos;
};
