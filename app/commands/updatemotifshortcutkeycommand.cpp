/*
 * Rebinds a shortcut key through the shared update command, with the listed binding as the state
 * to return to.
 */
#include "updatemotifshortcutkeycommand.h"

#include "motifshortcutkeymodel.h"
#include "tpjfile.h"

UpdateMotifShortcutKeyCommand::UpdateMotifShortcutKeyCommand(const MotifShortcutKey &binding,
                                                             TPJFile *file, QUndoCommand *parent)
    : IModelUpdateFileManipulationCommand<MotifShortcutKey>(binding, file, parent)
{
    init();
}

MotifShortcutKey UpdateMotifShortcutKeyCommand::findOldModel(const MotifShortcutKey &value) const
{
    // The key text itself serves as the id, so a copy with another key would look up a different
    // binding instead of changing this one.
    return file()->getMotifShortcutKeyModel()->findItemWithId(value.shortcutKey());
}

void UpdateMotifShortcutKeyCommand::saveModel(const MotifShortcutKey &value)
{
    file()->saveMotifShortcutKey(MotifShortcutKey(value));
}
