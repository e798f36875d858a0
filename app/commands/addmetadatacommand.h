#pragma once

#include "filemanipulationcommand.h"
#include "source.h"
#include "sourcemetadata.h"
#include "sourcemetadatavalue.h"

// Links a listed value to a source. Discarded for an invalid value, a value or key without id, no
// source, or a link that the source already has. The link's id is taken once, so every redo
// stores the same link.
class AddMetadataCommand : public FileManipulationCommand
{
public:
    // The value listed with both ids.
    AddMetadataCommand(int keyId, int valueId, int sourceId, TPJFile *file,
                       QUndoCommand *parent = nullptr);
    AddMetadataCommand(const SourceMetadataValue &value, int sourceId, TPJFile *file,
                       QUndoCommand *parent = nullptr);
    AddMetadataCommand(const SourceMetadataValue &value, const Source &source, TPJFile *file,
                       QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    SourceMetadata link() const { return m_link; }

private:
    void init(const SourceMetadataValue &value, int sourceId);

    SourceMetadata m_link;
};
