#pragma once

#include "filemanipulationcommand.h"
#include "question.h"

#include <QList>
#include <QString>
#include <QVariantList>

// What the imports of one macro share, since none of them sees what the others queued: the
// questions they created and the sources they added.
struct ImportSourceRegistry
{
    QList<Question> questions;
    QList<int> sourceIds;
};

// Turns one imported document, given as maps of "question" and "answer" texts, into a new source
// with exactly one answer per question of the project, creating the questions that the project
// lacks. In single-question mode only the first map's answer is imported. Discarded for an empty
// list, or in single-question mode when the project has no question.
//
// Imports of one macro pass the same registry: a question that an earlier import of the macro
// created is reused by its text, and a question created here also gets an empty answer for every
// source that an earlier import of the macro added.
class ImportSourceCommand : public FileManipulationCommand
{
public:
    ImportSourceCommand(const QString &title, const QVariantList &pairs, TPJFile *file,
                        QUndoCommand *parent = nullptr);
    ImportSourceCommand(const QString &title, const QVariantList &pairs,
                        ImportSourceRegistry *registry, TPJFile *file,
                        QUndoCommand *parent = nullptr);

    // The id of the new source; -1 when the command was discarded before taking one.
    int sourceId() const { return m_sourceId; }

private:
    void prepare(const QString &title, const QVariantList &pairs);
    // The preparation for projects with structured questions.
    void init(const QString &title, const QVariantList &pairs);
    // The project's questions after the import: those that exist (the stored ones, then those of
    // the registry), followed by those created here for the texts they lack.
    QList<Question> initQuestions(const QStringList &texts);

    ImportSourceRegistry *m_registry = nullptr;
    int m_sourceId = -1;
};
