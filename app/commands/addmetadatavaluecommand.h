#pragma once

#include "filemanipulationcommand.h"
#include "sourcemetadatavalue.h"

// Adds one value of a metadata key, under a new id when it has none; discarded for a value
// without a key or an invalid value.
class AddMetadataValueCommand : public FileManipulationCommand
{
public:
    AddMetadataValueCommand(const SourceMetadataValue &value, TPJFile *file,
                            QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    SourceMetadataValue metadataValue() const { return m_value; }

private:
    SourceMetadataValue m_value;
};
