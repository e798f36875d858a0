/*
 * Holds one metadata link that redo deletes and undo saves again. The constructor that takes an id
 * looks the link up and hands it to the other one, so a single validity check serves both.
 */
#include "deletemetadatacommand.h"

#include "tpjfile.h"

DeleteMetadataCommand::DeleteMetadataCommand(int metadataId, TPJFile *file, QUndoCommand *parent)
    : DeleteMetadataCommand(file->getSourceMetadataModel()->findItemWithId(metadataId), file, parent)
{
}

DeleteMetadataCommand::DeleteMetadataCommand(const SourceMetadata &link, TPJFile *file,
                                             QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_link(link)
{
    if (!m_link.isValid())
        invalidate();
}

void DeleteMetadataCommand::redo()
{
    file()->deleteMetadata(m_link);
}

void DeleteMetadataCommand::undo()
{
    file()->saveMetadata(m_link);
}
