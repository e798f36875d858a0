#pragma once

#include "filemanipulationcommand.h"

class TransposedCSVImportModel;

// Imports every data row of the loaded CSV file as a new source, as the column types of the
// model say: Question columns give the answers (creating the questions the project lacks),
// Property columns the metadata values (creating the keys and values it lacks), the Title column
// the source's title. All the work is done by children made here; redo and undo run them inside
// one sources batch and one metadata batch, so that the list models reload once; every 100
// children they wait until the service has caught up.
//
// Discarded for no model, or when the model's check refuses the import (no box is shown).
class ImportSourcesFromCSVCommand : public FileManipulationCommand
{
public:
    ImportSourcesFromCSVCommand(TransposedCSVImportModel *model, TPJFile *file,
                                QUndoCommand *parent = nullptr);
    ~ImportSourcesFromCSVCommand() override;

    void undo() override;
    void redo() override;

private:
    void init(TransposedCSVImportModel *model);
    void runChildren(bool undo);
};
