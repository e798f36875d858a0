#pragma once

#include "filemanipulationcommand.h"
#include "sourcemetadata.h"

// Removes one metadata link: the listed link with that id, or the given link.
class DeleteMetadataCommand : public FileManipulationCommand
{
public:
    DeleteMetadataCommand(int metadataId, TPJFile *file, QUndoCommand *parent = nullptr);
    DeleteMetadataCommand(const SourceMetadata &link, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    SourceMetadata link() const { return m_link; }

private:
    SourceMetadata m_link;
};
