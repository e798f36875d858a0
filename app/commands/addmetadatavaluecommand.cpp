#include "addmetadatavaluecommand.h"

#include "idmanager.h"
#include "tpjfile.h"

AddMetadataValueCommand::AddMetadataValueCommand(const SourceMetadataValue &value, TPJFile *file,
                                                 QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_value(value)
{
    // A value without a key or without a value could never be shown or removed.
    if (!m_value.isValid()) {
        invalidate();
        return;
    }
    if (m_value.valueId() <= 0)
        m_value.setValueId(IdManager::instance()->nextSourceMetadataValueId());
}

void AddMetadataValueCommand::redo()
{
    file()->saveMetadataValue(m_value);
}

void AddMetadataValueCommand::undo()
{
    file()->deleteMetadataValue(m_value);
}
