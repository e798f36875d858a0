/*
 * Connects the shared update command to the list of metadata values, found by value id and written
 * back through saveMetadataValue().
 */
#include "updatemetadatavaluecommand.h"

#include "tpjfile.h"

#include <QDebug>

UpdateMetadataValueCommand::UpdateMetadataValueCommand(const SourceMetadataValue &value,
                                                       TPJFile *file, QUndoCommand *parent)
    : IModelUpdateFileManipulationCommand<SourceMetadataValue>(value, file, parent)
{
    init();
}

SourceMetadataValue UpdateMetadataValueCommand::findOldModel(const SourceMetadataValue &model) const
{
    return file()->getSourceMetadataValueModel()->findItemWithId(model.valueId());
}

void UpdateMetadataValueCommand::saveModel(const SourceMetadataValue &model)
{
    // Traces the value of whichever state is being written to the debug output, before the save.
    qDebug() << "sm" << model.value();
    file()->saveMetadataValue(model);
}
