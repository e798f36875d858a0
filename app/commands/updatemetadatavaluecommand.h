#pragma once

#include "imodelupdatefilemanipulationcommand.h"
#include "sourcemetadatavalue.h"

// Replaces a listed value of a metadata key by a changed copy.
class UpdateMetadataValueCommand : public IModelUpdateFileManipulationCommand<SourceMetadataValue>
{
public:
    UpdateMetadataValueCommand(const SourceMetadataValue &value, TPJFile *file,
                               QUndoCommand *parent = nullptr);

protected:
    SourceMetadataValue findOldModel(const SourceMetadataValue &model) const override;
    void saveModel(const SourceMetadataValue &model) override;
};
