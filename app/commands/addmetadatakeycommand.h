#pragma once

#include "filemanipulationcommand.h"
#include "sourcemetadatakey.h"

// Adds one metadata key, under a new id when it has none; discarded for a key without a name.
class AddMetadataKeyCommand : public FileManipulationCommand
{
public:
    AddMetadataKeyCommand(const SourceMetadataKey &key, TPJFile *file,
                          QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    SourceMetadataKey key() const { return m_key; }

private:
    SourceMetadataKey m_key;
};
