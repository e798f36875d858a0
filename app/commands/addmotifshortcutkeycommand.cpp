/*
 * Builds the binding once, for the current author, and passes it to the file on redo and undo.
 */
#include "addmotifshortcutkeycommand.h"

#include "tpjfile.h"

AddMotifShortcutKeyCommand::AddMotifShortcutKeyCommand(const QString &shortcutKey, int motifId,
                                                       TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
{
    // The motif looked up must come back with an id above 0; otherwise the binding stays
    // default-constructed and the command is invalidated.
    if (file->motif(motifId).motifId() > 0 && !shortcutKey.isEmpty())
        m_binding = MotifShortcutKey(shortcutKey, motifId, currentAuthor());
    else
        invalidate();
}

void AddMotifShortcutKeyCommand::redo()
{
    FileManipulationCommand::redo();
    file()->saveMotifShortcutKey(MotifShortcutKey(m_binding));
}

void AddMotifShortcutKeyCommand::undo()
{
    file()->deleteMotifShortcutKey(m_binding);
    FileManipulationCommand::undo();
}
