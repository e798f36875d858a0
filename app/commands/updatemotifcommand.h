#pragma once

#include "imodelupdatefilemanipulationcommand.h"
#include "motif.h"

// Replaces a listed motif by a changed copy. A motif made its own parent, or moved under a motif
// where the hierarchy does not allow it (below one of its descendants, or onto a fourth level), is
// discarded.
class UpdateMotifCommand : public IModelUpdateFileManipulationCommand<Motif>
{
public:
    UpdateMotifCommand(const Motif &motif, TPJFile *file, QUndoCommand *parent = nullptr);

protected:
    Motif findOldModel(const Motif &model) const override;
    void saveModel(const Motif &model) override;
};
