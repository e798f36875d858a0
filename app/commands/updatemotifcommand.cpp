#include "updatemotifcommand.h"

#include "tpjfile.h"

UpdateMotifCommand::UpdateMotifCommand(const Motif &motif, TPJFile *file, QUndoCommand *parent)
    : IModelUpdateFileManipulationCommand<Motif>(motif, file, parent)
{
    init();
    if (!isValid())
        return;
    const int parentId = newModel().parentMotifId();
    if (newModel().motifId() == parentId) {
        invalidate();
        return;
    }
    // A parent that is not listed yet is made by the same compound command, which checks the
    // levels itself.
    if (parentId > 0 && parentId != oldModel().parentMotifId() && file->motif(parentId).isValid()
        && !file->getMotifModel()->canReparent(newModel().motifId(), parentId))
        invalidate();
}

Motif UpdateMotifCommand::findOldModel(const Motif &model) const
{
    return file()->motif(model.motifId());
}

void UpdateMotifCommand::saveModel(const Motif &model)
{
    file()->saveMotif(model);
}
