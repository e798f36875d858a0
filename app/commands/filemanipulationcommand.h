#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUndoCommand>
#include <QVariant>

class TPJFile;

// The base of every undoable command of the project. A command does all its reading and
// preparation in its constructor and marks itself invalid there when it has nothing to do; its
// redo() and undo() only hand the copies it keeps to the session's writes. A command built with a
// parent is that compound command's child and runs when the parent runs its children.
//
// It also keeps the process-wide current author, the name that new entities are stamped with.
class FileManipulationCommand : public QUndoCommand
{
public:
    explicit FileManipulationCommand(TPJFile *file, QUndoCommand *parent = nullptr);
    // Keeps value for the life of the command.
    FileManipulationCommand(const QVariant &value, TPJFile *file, QUndoCommand *parent = nullptr);
    // Keeps the property map for the life of the command.
    FileManipulationCommand(const QMap<QString, QVariant> &properties, TPJFile *file,
                            QUndoCommand *parent = nullptr);

    // The session the command writes to.
    TPJFile *file() const { return m_file; }
    // Whether the command was built as the child of a compound command.
    bool hasParent() const { return m_hasParent; }
    // Marks the command as having nothing to do; the undo manager then discards it unrun.
    void invalidate() { m_valid = false; }
    // False when the command or any command below it that is a FileManipulationCommand was
    // marked invalid; plain QUndoCommand children play no part.
    bool isValid() const;
    // The value and the property map given at construction (null and empty otherwise).
    QVariant value() const { return m_value; }
    QMap<QString, QVariant> properties() const { return m_properties; }

    // Replaces the current author; empty until the interface sets it.
    static void setCurrentAuthor(const QString &author);
    static QString currentAuthor();
    // The time stamp of new entities: the current local time.
    static QDateTime currentTimestamp();

private:
    TPJFile *m_file;
    bool m_hasParent;
    bool m_valid = true;
    QVariant m_value;
    QMap<QString, QVariant> m_properties;
};
