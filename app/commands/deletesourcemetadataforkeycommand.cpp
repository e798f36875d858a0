/*
 * Consists of nothing but child commands, one per link found for the key and source when built;
 * redo and undo come from the base class, which runs them.
 */
#include "deletesourcemetadataforkeycommand.h"

#include "deletemetadatacommand.h"
#include "tpjfile.h"

DeleteSourceMetadataForKeyCommand::DeleteSourceMetadataForKeyCommand(int keyId,
                                                                     const Source &source,
                                                                     TPJFile *file,
                                                                     QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
{
    const QList<SourceMetadata> links
        = file->getSourceMetadataModel()->findWithKeyAndSource(keyId, source);
    // Without this check an undo step that changes nothing would remain.
    if (links.isEmpty()) {
        invalidate();
        return;
    }
    for (const SourceMetadata &link : links)
        new DeleteMetadataCommand(link, file, this);
}
