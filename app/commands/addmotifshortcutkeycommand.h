#pragma once

#include "filemanipulationcommand.h"
#include "motifshortcutkey.h"

// Binds a key to a motif.
class AddMotifShortcutKeyCommand : public FileManipulationCommand
{
public:
    // Discarded when the key is empty or the project holds no such motif.
    AddMotifShortcutKeyCommand(const QString &shortcutKey, int motifId, TPJFile *file,
                               QUndoCommand *parent = nullptr);

    // Stores the binding; the session lists it once the service has taken it.
    void redo() override;
    // Removes the binding.
    void undo() override;

    MotifShortcutKey binding() const { return m_binding; }

private:
    MotifShortcutKey m_binding;
};
