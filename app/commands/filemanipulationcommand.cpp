/*
 * Gives the undoable commands their common state: a validity that is checked down the tree of
 * children, and one author string for the whole process, which static functions read and replace.
 */
#include "filemanipulationcommand.h"

namespace {

QString &author()
{
    static QString currentAuthor;
    return currentAuthor;
}

} // namespace

FileManipulationCommand::FileManipulationCommand(TPJFile *file, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_file(file)
    , m_hasParent(parent != nullptr)
{
}

FileManipulationCommand::FileManipulationCommand(const QVariant &value, TPJFile *file,
                                                 QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_file(file)
    , m_hasParent(parent != nullptr)
    , m_value(value)
{
}

FileManipulationCommand::FileManipulationCommand(const QMap<QString, QVariant> &properties,
                                                 TPJFile *file, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_file(file)
    , m_hasParent(parent != nullptr)
    , m_properties(properties)
{
}

bool FileManipulationCommand::isValid() const
{
    if (!m_valid)
        return false;
    // From the last child to the first.
    for (int i = childCount() - 1; i >= 0; --i) {
        // child() returns plain QUndoCommand pointers. One of another type casts to null and is
        // skipped, together with whatever lies below it.
        const auto *command = dynamic_cast<const FileManipulationCommand *>(child(i));
        if (command && !command->isValid())
            return false;
    }
    return true;
}

// The parameter hides the helper of the same name, so the leading :: is needed to reach the shared
// string.
void FileManipulationCommand::setCurrentAuthor(const QString &author)
{
    ::author() = author;
}

QString FileManipulationCommand::currentAuthor()
{
    return author();
}

QDateTime FileManipulationCommand::currentTimestamp()
{
    return QDateTime::currentDateTime();
}
