#include "filemanipulationcommand.h"

namespace {

QString &author()
{
    static QString currentAuthor;
    return currentAuthor;
}

} // namespace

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
