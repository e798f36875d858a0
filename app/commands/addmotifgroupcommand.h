#pragma once

#include "filemanipulationcommand.h"
#include "motifgroup.h"

// Puts a motif into a group: stores one new link.
class AddMotifGroupCommand : public FileManipulationCommand
{
public:
    // Discarded when the link lacks a motif or a group; a link without an id takes a new one.
    AddMotifGroupCommand(const MotifGroup &link, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    MotifGroup link() const { return m_link; }

private:
    MotifGroup m_link;
};
