#pragma once

#include "filemanipulationcommand.h"
#include "source.h"

// Adds one source, under a new id when it has none, stamped with the current author and time and
// titled "Source <id>" when its title is blank. With withAnswers every question of the project
// gets an empty answer of the source.
class AddSourceCommand : public FileManipulationCommand
{
public:
    AddSourceCommand(const Source &source, TPJFile *file, bool withAnswers = true,
                     QUndoCommand *parent = nullptr);

    // Saves the source, then adds its answers.
    void redo() override;
    // Removes the answers, then the source.
    void undo() override;

    Source source() const { return m_source; }

private:
    Source m_source;
};
