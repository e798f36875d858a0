/*
 * Deletes a source by running a child for each of its answers and each of its metadata links, then
 * removing the source. All of them are collected in the constructor, and redo and undo replay that
 * set.
 */
#include "deletesourcecommand.h"

#include "deleteanswercommand.h"
#include "deletemetadatacommand.h"
#include "tpjfile.h"

DeleteSourceCommand::DeleteSourceCommand(int sourceId, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_source(file->source(sourceId))
{
    if (!m_source.isValid()) {
        invalidate();
        return;
    }
    // Answers become children before the links do, which fixes the order for redo and, reversed,
    // for undo.
    for (const QuestionAnswer &answer : file->getQuestionAnswerModel()->items()) {
        if (answer.sourceId() == m_source.sourceId())
            new DeleteAnswerCommand(answer.answerId(), file, this);
    }
    for (const SourceMetadata &link : file->getSourceMetadataModel()->items()) {
        if (link.sourceId() == m_source.sourceId())
            new DeleteMetadataCommand(link.metadataId(), file, this);
    }
}

void DeleteSourceCommand::redo()
{
    FileManipulationCommand::redo();
    file()->deleteSource(m_source.sourceId());
}

void DeleteSourceCommand::undo()
{
    // Answers and links refer to the source, so it is saved first.
    file()->saveSource(m_source);
    FileManipulationCommand::undo();
}
