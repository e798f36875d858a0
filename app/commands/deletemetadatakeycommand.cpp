/*
 * Deletes a metadata key by running one child per value and then removing the key. Each child adds
 * its own children for the links, which makes a tree of key, values and links.
 */
#include "deletemetadatakeycommand.h"

#include "deletemetadatavaluecommand.h"
#include "tpjfile.h"

DeleteMetadataKeyCommand::DeleteMetadataKeyCommand(int keyId, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(QVariant(keyId), file, parent)
    , m_key(file->getSourceMetadataKeyModel()->findItemWithId(keyId))
{
    if (!m_key.isValid()) {
        invalidate();
        return;
    }
    for (const SourceMetadataValue &value : file->getSourceMetadataValueModel()->findForKey(m_key))
        new DeleteMetadataValueCommand(value, file, this);
}

void DeleteMetadataKeyCommand::redo()
{
    FileManipulationCommand::redo();
    file()->deleteMetadataKey(m_key);
}

void DeleteMetadataKeyCommand::undo()
{
    // The key goes first, because the restored values refer to it.
    file()->saveMetadataKey(m_key);
    FileManipulationCommand::undo();
}
