/*
 * Supplies the shared update command with the lookup and the save for one metadata link, so both
 * directions go through saveMetadata().
 */
#include "updatemetadatacommand.h"

#include "tpjfile.h"

UpdateMetadataCommand::UpdateMetadataCommand(const SourceMetadata &link, TPJFile *file,
                                             QUndoCommand *parent)
    : IModelUpdateFileManipulationCommand<SourceMetadata>(link, file, parent)
{
    init();
}

SourceMetadata UpdateMetadataCommand::findOldModel(const SourceMetadata &model) const
{
    // The link's own id decides, so its key or value may differ in the changed copy.
    return file()->getSourceMetadataModel()->findItemWithId(model.metadataId());
}

void UpdateMetadataCommand::saveModel(const SourceMetadata &model)
{
    file()->saveMetadata(model);
}
