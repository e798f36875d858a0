/*
 * The three constructors reduce their arguments to a value and a source id and pass them to
 * init(), which either invalidates the command or fills the link that redo saves and undo deletes.
 */
#include "addmetadatacommand.h"

#include "idmanager.h"
#include "tpjfile.h"

AddMetadataCommand::AddMetadataCommand(int keyId, int valueId, int sourceId, TPJFile *file,
                                       QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
{
    // The result of the lookup is not checked here, because init() turns down a value that is
    // invalid or lacks an id above 0.
    init(file->getSourceMetadataValueModel()->findForKeyAndValue(keyId, valueId), sourceId);
}

AddMetadataCommand::AddMetadataCommand(const SourceMetadataValue &value, int sourceId,
                                       TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
{
    init(value, sourceId);
}

AddMetadataCommand::AddMetadataCommand(const SourceMetadataValue &value, const Source &source,
                                       TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
{
    init(value, source.sourceId());
}

void AddMetadataCommand::init(const SourceMetadataValue &value, int sourceId)
{
    // Checked once, against the links listed when the command is built; redo does not repeat it. A
    // refused link returns before an id is requested.
    if (!value.isValid() || value.valueId() <= 0 || sourceId <= 0 || value.keyId() <= 0
        || file()->getSourceMetadataModel()->contains(value, sourceId)) {
        invalidate();
        return;
    }
    if (m_link.metadataId() <= 0)
        m_link.setMetadataId(IdManager::instance()->nextSourceMetadataId());
    m_link.setValueId(value.valueId());
    m_link.setKeyId(value.keyId());
    m_link.setSourceId(sourceId);
    m_link.setAuthor(currentAuthor());
    m_link.setTimestamp(currentTimestamp());
}

void AddMetadataCommand::redo()
{
    file()->saveMetadata(m_link);
}

void AddMetadataCommand::undo()
{
    file()->deleteMetadata(m_link);
}
