#pragma once

#include "filemanipulationcommand.h"
#include "sourcemetadatavalue.h"

// Removes one listed value of a metadata key with every link to it. Given a value object, the
// value listed under its id is removed.
class DeleteMetadataValueCommand : public FileManipulationCommand
{
public:
    DeleteMetadataValueCommand(int valueId, TPJFile *file, QUndoCommand *parent = nullptr);
    DeleteMetadataValueCommand(const SourceMetadataValue &value, TPJFile *file,
                               QUndoCommand *parent = nullptr);

    // Removes the links, then the value.
    void redo() override;
    // Saves the value, then brings back the links.
    void undo() override;

    SourceMetadataValue metadataValue() const { return m_value; }

private:
    void init(int valueId);

    SourceMetadataValue m_value;
};
