#pragma once

#include "batchoperationmanager.h"
#include "filemanipulationcommand.h"
#include "highlight.h"
#include "motif.h"

#include <QList>

// Replaces two motifs A and B by one new motif M: a copy of B with a new id and the given name
// that carries the codings of both, overlapping codings of one answer united. The child motifs of
// A and B move under M with everything of theirs; A and B go with their own codings, group links
// and key bindings, of which M inherits none. A merge that would put a child below the third level
// builds nothing.
class MergeMotifsCommand : public FileManipulationCommand
{
public:
    MergeMotifsCommand(int firstMotifId, int secondMotifId, const QString &name, TPJFile *file,
                       QUndoCommand *parent = nullptr);

    void redo() override { doUndoRedo(false); }
    void undo() override { doUndoRedo(true); }

    Motif mergedMotif() const { return m_merged; }
    // The answers whose codings change, as one batch each.
    QList<BatchOperationManager::Pair> pairs() const { return m_pairs; }

    // The codings of one answer merged: one side alone stays as it is; otherwise both sorted and
    // each run of overlapping codings (touching ones do not overlap) united into its first one.
    static QList<Highlight> mergedCodings(const QList<Highlight> &first,
                                          const QList<Highlight> &second);

private:
    void doUndoRedo(bool undo);

    Motif m_merged;
    QList<BatchOperationManager::Pair> m_pairs;
};
