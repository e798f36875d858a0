/*
 * Deletes a metadata value by running one child per link and then removing the value. Both
 * constructors end in init, which does the lookup and builds the children; redo and undo only
 * replay them.
 */
#include "deletemetadatavaluecommand.h"

#include "deletemetadatacommand.h"
#include "tpjfile.h"

DeleteMetadataValueCommand::DeleteMetadataValueCommand(int valueId, TPJFile *file,
                                                       QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
{
    init(valueId);
}

DeleteMetadataValueCommand::DeleteMetadataValueCommand(const SourceMetadataValue &value,
                                                       TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
{
    init(value.valueId());
}

void DeleteMetadataValueCommand::init(int valueId)
{
    // The value is read from the model even when the caller passed an object, so undo saves the
    // listed state and not the caller's.
    m_value = file()->getSourceMetadataValueModel()->findItemWithId(valueId);
    if (!m_value.isValid()) {
        invalidate();
        return;
    }
    for (const SourceMetadata &link : file()->getSourceMetadataModel()->findWithValue(m_value))
        new DeleteMetadataCommand(link, file(), this);
}

void DeleteMetadataValueCommand::redo()
{
    FileManipulationCommand::redo();
    file()->deleteMetadataValue(m_value);
}

void DeleteMetadataValueCommand::undo()
{
    // Links refer to the value, so it is saved before the children run.
    file()->saveMetadataValue(m_value);
    FileManipulationCommand::undo();
}
