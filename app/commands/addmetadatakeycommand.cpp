/*
 * Settles the key's id at construction, so that redo and undo address the same key each time.
 */
#include "addmetadatakeycommand.h"

#include "idmanager.h"
#include "tpjfile.h"

AddMetadataKeyCommand::AddMetadataKeyCommand(const SourceMetadataKey &key, TPJFile *file,
                                             QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_key(key)
{
    // A key without a name could never be shown or removed.
    if (!m_key.isValid()) {
        invalidate();
        return;
    }
    // A key that arrives with an id above 0 keeps it and is saved under it.
    if (m_key.keyId() <= 0)
        m_key.setKeyId(IdManager::instance()->nextSourceMetadataKeyId());
}

void AddMetadataKeyCommand::redo()
{
    file()->saveMetadataKey(m_key);
}

void AddMetadataKeyCommand::undo()
{
    file()->deleteMetadataKey(m_key);
}
