/*
 * Looks the binding up by its key when built, and keeps it so that undo can save it after redo has
 * deleted it. Undo reverses the order of redo: the base class runs first, then the binding
 * returns.
 */
#include "deletemotifshortcutkeycommand.h"

#include "motifshortcutkeymodel.h"
#include "tpjfile.h"

DeleteMotifShortcutKeyCommand::DeleteMotifShortcutKeyCommand(const QString &shortcutKey,
                                                             TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_binding(file->getMotifShortcutKeyModel()->findItemWithId(shortcutKey))
{
    if (!m_binding.isValid())
        invalidate();
}

void DeleteMotifShortcutKeyCommand::redo()
{
    file()->deleteMotifShortcutKey(m_binding);
    FileManipulationCommand::redo();
}

void DeleteMotifShortcutKeyCommand::undo()
{
    FileManipulationCommand::undo();
    file()->saveMotifShortcutKey(MotifShortcutKey(m_binding));
}
