#pragma once

#include "filemanipulationcommand.h"
#include "highlight.h"

#include <QList>

// Saves a list of codings as one batch, ids and authors as given; one invalid coding discards the
// whole command, and an empty list is a valid command.
class BatchCreateHighlightsCommand : public FileManipulationCommand
{
public:
    BatchCreateHighlightsCommand(const QList<Highlight> &highlights, TPJFile *file,
                                 QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    QList<Highlight> highlights() const { return m_highlights; }

private:
    QList<Highlight> m_highlights;
};
