#pragma once

#include "filemanipulationcommand.h"
#include "motif.h"

#include <QColor>

// Adds one motif. A motif without a valid colour takes the palette colour that follows the number
// of listed motifs.
class AddMotifCommand : public FileManipulationCommand
{
public:
    // A new motif under parentMotifId (top level when it is 0 or below) at the canvas position.
    AddMotifCommand(int parentMotifId, const QString &title, int x, int y, TPJFile *file,
                    QUndoCommand *parent = nullptr);
    // A copy of the motif, with a new id when it has none, stamped with the current author and time.
    AddMotifCommand(const Motif &motif, TPJFile *file, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

    Motif motif() const { return m_motif; }

    // The colour of a new motif when that many motifs are listed.
    static QColor paletteColor(int listedMotifs);

private:
    void stamp();

    Motif m_motif;
};
