#pragma once

#include "filemanipulationcommand.h"
#include "highlight.h"

#include <QList>

// Removes a list of codings as one batch; one invalid coding discards the whole command, and an
// empty list is a valid command.
class BatchDeleteHighlightsCommand : public FileManipulationCommand
{
public:
    BatchDeleteHighlightsCommand(const QList<Highlight> &highlights, TPJFile *file,
                                 QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    QList<Highlight> highlights() const { return m_highlights; }

private:
    QList<Highlight> m_highlights;
};
