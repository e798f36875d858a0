#pragma once

#include <QDateTime>
#include <QString>
#include <QUndoCommand>

// The base of every undoable command of the project. It keeps the process-wide current author,
// the name that new entities are stamped with.
class FileManipulationCommand : public QUndoCommand
{
public:
    // Replaces the current author; empty until the interface sets it.
    static void setCurrentAuthor(const QString &author);
    static QString currentAuthor();
    // The time stamp of new entities: the current local time.
    static QDateTime currentTimestamp();
};
