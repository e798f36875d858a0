#pragma once

#include "filemanipulationcommand.h"
#include "motifshortcutkey.h"

// Unbinds a key.
class DeleteMotifShortcutKeyCommand : public FileManipulationCommand
{
public:
    // Discarded when the key has no binding to a motif.
    DeleteMotifShortcutKeyCommand(const QString &shortcutKey, TPJFile *file,
                                  QUndoCommand *parent = nullptr);

    void redo() override;
    // Binds the key to its motif again.
    void undo() override;

    MotifShortcutKey binding() const { return m_binding; }

private:
    MotifShortcutKey m_binding;
};
