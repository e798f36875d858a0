#pragma once

#include "imodelupdatefilemanipulationcommand.h"
#include "motifshortcutkey.h"

// Binds an already bound key to another motif.
class UpdateMotifShortcutKeyCommand : public IModelUpdateFileManipulationCommand<MotifShortcutKey>
{
public:
    // Discarded when the key is not bound or already bound to that motif.
    UpdateMotifShortcutKeyCommand(const MotifShortcutKey &binding, TPJFile *file,
                                  QUndoCommand *parent = nullptr);

protected:
    MotifShortcutKey findOldModel(const MotifShortcutKey &value) const override;
    void saveModel(const MotifShortcutKey &value) override;
};
