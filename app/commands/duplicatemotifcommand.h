#pragma once

#include "batchoperationmanager.h"
#include "filemanipulationcommand.h"
#include "motif.h"

#include <QList>

// Makes a top-level copy of a motif, titled "<title> Duplicate" and coloured from the palette,
// with a copy of every coding of it; its child motifs are not copied. The copies take their ids
// when the command is built, so that undo removes exactly them.
class DuplicateMotifCommand : public FileManipulationCommand
{
public:
    DuplicateMotifCommand(int motifId, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override { doUndoRedo(false); }
    void undo() override { doUndoRedo(true); }

    Motif newMotif() const { return m_newMotif; }
    // The answers with two or more copies, changed as one batch each.
    QList<BatchOperationManager::Pair> pairs() const { return m_pairs; }

private:
    void doUndoRedo(bool undo);

    Motif m_newMotif;
    QList<BatchOperationManager::Pair> m_pairs;
};
