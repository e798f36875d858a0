#pragma once

#include "filemanipulationcommand.h"
#include "motifshortcutkey.h"

// Unbinds a shortcut key: removes the stored binding, and binds the key again on undo.
class DeleteMotifShortcutKeyCommand : public FileManipulationCommand
{
public:
    DeleteMotifShortcutKeyCommand(const QString &shortcutKey, TPJFile *file,
                                  QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    MotifShortcutKey binding() const { return m_binding; }

private:
    MotifShortcutKey m_binding;
};
