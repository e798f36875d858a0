/*
 * Holds two full copies of a source and saves one or the other.
 */
#include "updatesourcecommand.h"

#include "tpjfile.h"

UpdateSourceCommand::UpdateSourceCommand(const Source &source, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_changedSource(source)
    , m_storedSource(file->source(source.sourceId()))
{
    // An unknown source leaves undo() nothing to restore, and equal values would make an empty
    // step.
    if (!m_storedSource.isValid() || m_storedSource.hasSameValues(m_changedSource))
        invalidate();
}

void UpdateSourceCommand::redo()
{
    file()->saveSource(m_changedSource);
}

void UpdateSourceCommand::undo()
{
    file()->saveSource(m_storedSource);
}
