/*
 * Fixture calls add entities straight to a Project that is neither loaded nor stored, and each
 * call returns the fixture, so a test writes its document as one chain. Ids and references go in
 * as given and nothing here checks them against each other. The line capture is separate from the
 * projects: it points the one device of ProgressLog at a buffer from its construction to its
 * destruction, so it has to exist before the code whose lines are wanted runs.
 */
#pragma once

// Small in-memory projects for the tests of editing and merging project documents, and the
// capture of the progress lines that both write.

#include "progresslog.h"
#include "project.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QStringList>

#include <memory>

// Catches the progress lines while it lives.
class CapturedLines
{
public:
    CapturedLines()
    {
        // Opened before the log gets it, since a closed device takes no writes.
        m_buffer.open(QIODevice::WriteOnly);
        ProgressLog::setDevice(&m_buffer);
    }
    // Sets no device rather than the one before, so captures must not nest: the end of an inner
    // one would also end the outer one. This runs before the buffer is destroyed, so the log does
    // not keep a dangling pointer.
    ~CapturedLines() { ProgressLog::setDevice(nullptr); }
    CapturedLines(const CapturedLines &) = delete;
    CapturedLines &operator=(const CapturedLines &) = delete;

    // The lines written so far, without their line feeds.
    QStringList lines() const
    {
        QString text = QString::fromUtf8(m_buffer.data());
        // Takes off one line feed only, so an empty last line survives: "a\n\n" gives "a" and "".
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        // Splitting an empty text would give one empty line instead of none.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    QString text() const { return QString::fromUtf8(m_buffer.data()); }

private:
    QBuffer m_buffer;
};

// Builds a project in memory: the new empty project, then entities with the given ids.
class ProjectFixture
{
public:
    explicit ProjectFixture(bool singleQuestion = true)
        : project(std::make_unique<Project>(singleQuestion))
    {
    }

    ProjectFixture &question(int id, const QString &text, int order)
    {
        // A project made with singleQuestion already holds question 1, so question(1, ...) has to
        // change that one; adding would give two questions the same id.
        Question *existing = project->question(id);
        if (!existing) {
            project->addQuestion(Question(id, text, order));
            return *this;
        }
        existing->setQuestion(text);
        existing->setQuestionOrder(order);
        return *this;
    }
    ProjectFixture &source(int id, const QString &title)
    {
        project->addSource(Source(id, title, QString(), author, QDateTime()));
        return *this;
    }
    // Takes the source before the question, while the QuestionAnswer constructor wants the
    // question first.
    ProjectFixture &answer(int id, int sourceId, int questionId, const QString &text)
    {
        project->addAnswer(QuestionAnswer(id, questionId, sourceId, author, text, QDateTime()));
        return *this;
    }
    ProjectFixture &motif(int id, const QString &title, int parent = -1)
    {
        project->addMotif(
            Motif(id, parent, QColor(Qt::red), title, QString(), QDateTime(), author, 0, 0));
        return *this;
    }
    // The end is derived from start and length: start 5 and length 10 end at 15. The author comes
    // from who, not from the author field.
    ProjectFixture &coding(int id, int sourceId, int questionId, int motifId, int start, int length,
                           const QString &who = QStringLiteral("ann"))
    {
        project->addHighlight(Highlight(id, motifId, sourceId, questionId, QColor(Qt::red), start,
                                        length, start + length, who, QDateTime(), 0, 0, 0, false),
                              true);
        return *this;
    }
    ProjectFixture &memo(int id, int sourceId, int questionId, const QString &content, int start,
                         int length)
    {
        project->addMemo(Memo(id, sourceId, questionId, content, start, length, start + length,
                              author, QDateTime(), 0, 0),
                         true);
        return *this;
    }
    ProjectFixture &key(int id, const QString &name, bool multipleChoice = false)
    {
        project->addSourceMetadataKey(SourceMetadataKey(id, multipleChoice, false, name));
        return *this;
    }
    ProjectFixture &value(int id, int keyId, const QString &text)
    {
        project->addSourceMetadataValue(SourceMetadataValue(id, keyId, text));
        return *this;
    }
    ProjectFixture &link(int id, int sourceId, int keyId, int valueId)
    {
        project->addSourceMetadata(
            SourceMetadata(id, sourceId, keyId, valueId, author, QDateTime()));
        return *this;
    }
    ProjectFixture &group(int id, const QString &title)
    {
        project->addGroup(Group(id, title));
        return *this;
    }
    ProjectFixture &member(int id, int groupId, int motifId)
    {
        project->addMotifGroup(MotifGroup(id, groupId, motifId));
        return *this;
    }
    ProjectFixture &shortcut(const QString &key, int motifId)
    {
        project->addMotifShortcutKey(MotifShortcutKey(key, motifId, author));
        return *this;
    }
    ProjectFixture &message(int id, const QString &text)
    {
        project->addChatMessage(ChatMessage(id, text, author, QDateTime()));
        return *this;
    }

    std::unique_ptr<Project> project;
    // Read at each call, so a change between two calls applies only to the entities added after
    // it.
    QString author = QStringLiteral("ann");
};
