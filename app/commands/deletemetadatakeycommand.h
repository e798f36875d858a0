#pragma once

#include "filemanipulationcommand.h"
#include "sourcemetadatakey.h"

// Removes one listed metadata key with all its values and their links.
class DeleteMetadataKeyCommand : public FileManipulationCommand
{
public:
    DeleteMetadataKeyCommand(int keyId, TPJFile *file, QUndoCommand *parent = nullptr);

    // Removes each value with its links, then the key.
    void redo() override;
    // Saves the key, then brings back the values, each before its links.
    void undo() override;

    SourceMetadataKey key() const { return m_key; }

private:
    SourceMetadataKey m_key;
};
