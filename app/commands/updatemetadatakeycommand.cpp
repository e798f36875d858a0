/*
 * Ties the shared update command to the file's list of metadata keys: the id finds the state to go
 * back to, and saveMetadataKey() writes a state.
 */
#include "updatemetadatakeycommand.h"

#include "tpjfile.h"

UpdateMetadataKeyCommand::UpdateMetadataKeyCommand(const SourceMetadataKey &key, TPJFile *file,
                                                   QUndoCommand *parent)
    : IModelUpdateFileManipulationCommand<SourceMetadataKey>(key, file, parent)
{
    // Needs the finished base part, and runs where this class's overrides are in force.
    init();
}

SourceMetadataKey UpdateMetadataKeyCommand::findOldModel(const SourceMetadataKey &model) const
{
    return file()->getSourceMetadataKeyModel()->findItemWithId(model.keyId());
}

void UpdateMetadataKeyCommand::saveModel(const SourceMetadataKey &model)
{
    file()->saveMetadataKey(model);
}
