/*
 * Deletes the kept memos in a single call and saves the same list again on undo, without reading
 * them anew in between.
 */
#include "batchdeletememoscommand.h"

#include "batchcopies_p.h"
#include "tpjfile.h"

BatchDeleteMemosCommand::BatchDeleteMemosCommand(const QList<Memo> &memos, TPJFile *file,
                                                 QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_memos(memos)
{
    if (!detachUntilInvalid(m_memos))
        invalidate();
}

void BatchDeleteMemosCommand::redo()
{
    file()->batchDeleteMemos(m_memos);
}

void BatchDeleteMemosCommand::undo()
{
    file()->batchSaveMemos(m_memos);
}
