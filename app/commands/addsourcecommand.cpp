/*
 * Completes the source at construction and, on request, creates one child command per question
 * listed then. Redo saves the source before its answers, and undo takes them away in the opposite
 * order.
 */
#include "addsourcecommand.h"

#include "addanswercommand.h"
#include "idmanager.h"
#include "tpjfile.h"

#include <QObject>

AddSourceCommand::AddSourceCommand(const Source &source, TPJFile *file, bool withAnswers,
                                   QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_source(source)
{
    if (m_source.sourceId() < 1)
        m_source.setSourceId(IdManager::instance()->nextSourceId());
    m_source.setTimestamp(currentTimestamp());
    m_source.setAuthor(currentAuthor());
    // Needs the id set above: a blank title on source 12 becomes "Source 12" before translation.
    // Titles of spaces alone count as blank, but other titles keep their surrounding spaces.
    if (m_source.title().trimmed().isEmpty())
        m_source.setTitle(QObject::tr("Source %1").arg(m_source.sourceId()));
    if (!withAnswers)
        return;
    for (const Question &question : file->getQuestionModel()->items())
        new AddAnswerCommand(QuestionAnswer(-1, question.questionId(), m_source.sourceId(),
                                            QString(), QString(), QDateTime()),
                             file, this);
}

void AddSourceCommand::redo()
{
    file()->saveSource(m_source);
    FileManipulationCommand::redo();
}

void AddSourceCommand::undo()
{
    FileManipulationCommand::undo();
    file()->deleteSource(m_source.sourceId());
}
