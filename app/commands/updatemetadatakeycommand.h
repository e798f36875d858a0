/*
 * Declares the two key-specific steps, lookup and save, that the shared update template leaves to
 * its subclasses.
 */
#pragma once

#include "imodelupdatefilemanipulationcommand.h"
#include "sourcemetadatakey.h"

// Replaces a listed metadata key by a changed copy.
class UpdateMetadataKeyCommand : public IModelUpdateFileManipulationCommand<SourceMetadataKey>
{
public:
    UpdateMetadataKeyCommand(const SourceMetadataKey &key, TPJFile *file,
                             QUndoCommand *parent = nullptr);

protected:
    // Matches on keyId() alone, so the changed copy must keep the id of the listed key.
    SourceMetadataKey findOldModel(const SourceMetadataKey &model) const override;
    void saveModel(const SourceMetadataKey &model) override;
};
