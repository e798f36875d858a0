#pragma once

#include "imodelupdatefilemanipulationcommand.h"
#include "sourcemetadata.h"

// Replaces a listed metadata link by a changed copy.
class UpdateMetadataCommand : public IModelUpdateFileManipulationCommand<SourceMetadata>
{
public:
    UpdateMetadataCommand(const SourceMetadata &link, TPJFile *file, QUndoCommand *parent = nullptr);

protected:
    SourceMetadata findOldModel(const SourceMetadata &model) const override;
    void saveModel(const SourceMetadata &model) override;
};
