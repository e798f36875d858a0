#pragma once

#include "filemanipulationcommand.h"
#include "motif.h"

#include <QSet>

// Removes one listed motif with everything that depends on it: its child motifs (each with its
// own cascade), its codings, its group links and its shortcut-key bindings. A delete that is not
// a child of another command runs inside one motif batch.
class DeleteMotifCommand : public FileManipulationCommand
{
public:
    // motifId is kept as the command's value.
    DeleteMotifCommand(const QVariant &motifId, TPJFile *file, QUndoCommand *parent = nullptr);
    // As above, leaving the spared motifs, each with everything below it, where they are.
    DeleteMotifCommand(int motifId, const QSet<int> &spared, TPJFile *file,
                       QUndoCommand *parent = nullptr);

    // Removes the child motifs, codings, links and bindings, then the motif.
    void redo() override;
    // Saves the motif, then brings back what referred to it, last removed first.
    void undo() override;

    Motif motif() const { return m_motif; }

private:
    // A child of a cascade: visited holds the motifs that the cascade covers already, so that a
    // stored loop of parents ends.
    DeleteMotifCommand(int motifId, QSet<int> *visited, TPJFile *file, QUndoCommand *parent);

    void build(QSet<int> *visited);

    Motif m_motif;
};
