#pragma once

#include "filemanipulationcommand.h"
#include "source.h"

// Removes every link of the source for one key; discarded when the source has none.
class DeleteSourceMetadataForKeyCommand : public FileManipulationCommand
{
public:
    DeleteSourceMetadataForKeyCommand(int keyId, const Source &source, TPJFile *file,
                                      QUndoCommand *parent = nullptr);
};
