#pragma once

// What the command tests against the real local service share: a fresh project per case, codings
// and memos stored through the session, and the stored state read back in a comparable form.

#include "dataaccess.h"
#include "filemanipulationcommand.h"
#include "highlight.h"
#include "idmanager.h"
#include "memo.h"
#include "projectcheck.h"
#include "testproject.h"
#include "tpjfile.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>

// A command that counts its own destruction, to show that a discarded command was deleted.
template<typename Command>
class Spied : public Command
{
public:
    template<typename... Args>
    explicit Spied(int *deleted, Args &&...args)
        : Command(std::forward<Args>(args)...)
        , m_deleted(deleted)
    {
    }
    ~Spied() override { ++*m_deleted; }

private:
    int *m_deleted;
};

// Generates and opens on the session a project of two sources, two questions (answers of 200
// characters) and three motifs, unless told other counts; false when it did not open.
// Generated projects are free-flow; with structured set the project is reopened in the mode of
// structured questions.
inline bool openFreshProject(const QTemporaryDir &dir, const QString &name, int sources = 2,
                             int questions = 2, bool structured = false)
{
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = sources;
    size.questions = questions;
    size.motifs = 3;
    if (!openGeneratedProject(dir.filePath(name), size))
        return false;
    if (!structured)
        return true;
    TPJFile *session = TPJFile::instance();
    if (!session->savePreference(QStringLiteral("___single_question"), 0)
        || !session->openProject(QJsonObject{{QStringLiteral("name"), dir.filePath(name)}}, false,
                                 QString(), false, true)
        || session->singleQuestionMode())
        return false;
    settle();
    return true;
}

// The fresh projects of a command test, one per case, in a folder of the test's own.
class FreshProjects
{
public:
    // For initTestCase: whether the folder is there; the session is started.
    bool start()
    {
        TPJFile::instance()->init();
        return m_dir.isValid();
    }

    // For init: with "ann" as the current author, opens the next project as openFreshProject
    // does; whether it opened.
    bool openNext(int sources = 2, int questions = 2, bool structured = false)
    {
        FileManipulationCommand::setCurrentAuthor(QStringLiteral("ann"));
        return openFreshProject(m_dir, QStringLiteral("p%1.tpj").arg(++m_opened), sources,
                                questions, structured);
    }

    const QTemporaryDir &dir() const { return m_dir; }

private:
    QTemporaryDir m_dir;
    int m_opened = 0;
};

// A new coding of [start, end) in the answer of the source to the question, without id.
inline Highlight coding(int motifId, int sourceId, int questionId, int start, int end,
                        const QString &author = QString())
{
    Highlight value;
    value.setMotifId(motifId);
    value.setSourceId(sourceId);
    value.setQuestionId(questionId);
    value.setStart(start);
    value.setLength(end - start);
    value.setAuthor(author);
    value.setTimestamp(QDateTime::currentDateTime());
    return value;
}

inline Memo memo(int sourceId, int questionId, int start, int end, const QString &content)
{
    return Memo(-1, sourceId, questionId, content, start, end - start, end, QStringLiteral("ann"),
                QDateTime::currentDateTime(), 0, 0);
}

// Stores the codings, each with a new id, as the service lists them: in the given order.
inline QList<Highlight> storeCodings(QList<Highlight> codings)
{
    for (Highlight &value : codings)
        value.setHighlightId(IdManager::instance()->nextHighlightId());
    for (const Highlight &value : codings)
        TPJFile::instance()->saveHighlight(value);
    settle();
    return codings;
}

inline Memo storeMemo(Memo value)
{
    value.setMemoId(IdManager::instance()->nextMemoId());
    TPJFile::instance()->saveMemo(value);
    settle();
    return value;
}

// The ranges and authors of the stored codings of one motif in one answer, sorted.
inline QStringList codingRanges(int motifId, int sourceId, int questionId)
{
    QStringList rows;
    for (const Highlight &value : TPJFile::instance()->highlights(sourceId, questionId)) {
        if (value.motifId() == motifId)
            rows.append(
                QStringLiteral("[%1,%2) %3").arg(value.start()).arg(value.end()).arg(value.author()));
    }
    rows.sort();
    return rows;
}

inline QStringList memoTexts(int sourceId, int questionId)
{
    QStringList rows;
    for (const Memo &value : TPJFile::instance()->memos(sourceId, questionId))
        rows.append(QStringLiteral("[%1,%2) %3: %4")
                        .arg(value.start())
                        .arg(value.end())
                        .arg(value.author(), value.content()));
    rows.sort();
    return rows;
}

// Every stored coding and memo with its id and the fields that are sent, sorted.
inline QStringList storedState()
{
    DataHelper &service = TPJFile::instance()->dataHelper();
    QStringList rows;
    for (const Highlight &value : service.findAll<Highlight>())
        rows.append(QStringLiteral("coding %1 motif %2 in %3/%4 [%5,%6) %7")
                        .arg(value.highlightId())
                        .arg(value.motifId())
                        .arg(value.sourceId())
                        .arg(value.questionId())
                        .arg(value.start())
                        .arg(value.end())
                        .arg(value.author()));
    for (const Memo &value : service.findAll<Memo>())
        rows.append(QStringLiteral("memo %1 in %2/%3 [%4,%5) %6: %7")
                        .arg(value.memoId())
                        .arg(value.sourceId())
                        .arg(value.questionId())
                        .arg(value.start())
                        .arg(value.end())
                        .arg(value.author(), value.content()));
    rows.sort();
    return rows;
}

// The service's coding counter.
inline int codingCounter()
{
    return TPJFile::instance()->dataHelper().getId(QStringLiteral("highlight"), false);
}
