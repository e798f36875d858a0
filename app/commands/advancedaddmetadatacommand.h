#pragma once

#include "filemanipulationcommand.h"

#include <QString>
#include <QVariantList>

// Adds a key by name together with its values in one step, and links a single new value to a
// source. An existing key only gets the values it lacks; with none left the command is discarded.
// Two or more values run inside a metadata batch, so that the metadata models reload once.
class AdvancedAddMetadataCommand : public FileManipulationCommand
{
public:
    explicit AdvancedAddMetadataCommand(TPJFile *file, QUndoCommand *parent = nullptr);

    // Prepares the command; a sourceId of 0 or below links nothing.
    void init(const QString &key, const QVariantList &values, int sourceId);

    void redo() override;
    void undo() override;

    // The number of values that the command adds.
    int valueCount() const { return m_valueCount; }

private:
    void doUndoRedo(bool undo);

    int m_valueCount = 0;
};
