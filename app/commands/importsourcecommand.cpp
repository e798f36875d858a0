/*
 * Builds the child commands that add one source and its answers; nothing is written while they are
 * built. Both constructors go through prepare(), which handles single-question mode itself and
 * otherwise calls init(). There the source is queued first, then initQuestions() settles the full
 * question list, and each question gets one answer from the document or an empty one. The optional
 * registry carries questions and source ids from one import to the next, so imports that share it
 * must be constructed one after another.
 */
#include "importsourcecommand.h"

#include "addanswercommand.h"
#include "addquestioncommand.h"
#include "addsourcecommand.h"
#include "dataaccess.h"
#include "idmanager.h"
#include "tpjfile.h"

#include <algorithm>

namespace {

QuestionAnswer emptyAnswer(int sourceId, int questionId, const QString &text = QString())
{
    // The id -1 and the null time are placeholders. Imported answers are built here too, with
    // their text passed in.
    return QuestionAnswer(-1, questionId, sourceId, QString(), text, QDateTime());
}

} // namespace

ImportSourceCommand::ImportSourceCommand(const QString &title, const QVariantList &pairs,
                                         TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
{
    prepare(title, pairs);
}

// The registry is not owned. It is read and extended only during construction, so redo() and
// undo() do not need it.
ImportSourceCommand::ImportSourceCommand(const QString &title, const QVariantList &pairs,
                                         ImportSourceRegistry *registry, TPJFile *file,
                                         QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_registry(registry)
{
    prepare(title, pairs);
}

void ImportSourceCommand::prepare(const QString &title, const QVariantList &pairs)
{
    if (pairs.isEmpty()) {
        invalidate();
        return;
    }
    if (!file()->singleQuestionMode()) {
        init(title, pairs);
        return;
    }
    // The id is taken before the question is checked, so sourceId() is not -1 when this branch
    // discards the command.
    m_sourceId = IdManager::instance()->nextSourceId();
    const int questionId = IdManager::instance()->maxQuestionId();
    if (questionId < 1) {
        invalidate();
        return;
    }
    new AddSourceCommand(Source(m_sourceId, title, QString(), QString(), QDateTime()), file(),
                         false, this);
    new AddAnswerCommand(emptyAnswer(m_sourceId, questionId,
                                     pairs.first().toMap().value(QStringLiteral("answer")).toString()),
                         file(), this);
}

void ImportSourceCommand::init(const QString &title, const QVariantList &pairs)
{
    m_sourceId = IdManager::instance()->nextSourceId();
    new AddSourceCommand(Source(m_sourceId, title, QString(), QString(), QDateTime()), file(),
                         false, this);

    QStringList questionTexts;
    QStringList answerTexts;
    for (const QVariant &pair : pairs) {
        const QVariantMap map = pair.toMap();
        const QString question = map.value(QStringLiteral("question")).toString();
        if (question.isEmpty())
            continue;
        // Both lists grow together, so index i means the same pair in each; a pair without a
        // question text is left out of both.
        questionTexts.append(question);
        answerTexts.append(map.value(QStringLiteral("answer")).toString());
    }

    // Each pair answers the first question of its text that no earlier pair took.
    QList<Question> unused = initQuestions(questionTexts);
    for (int i = 0; i < questionTexts.size(); ++i) {
        const auto found = std::find_if(unused.begin(), unused.end(), [&](const Question &q) {
            return q.question() == questionTexts.at(i);
        });
        Question question;
        if (found != unused.end()) {
            question = *found;
            unused.erase(found);
        }
        new AddAnswerCommand(emptyAnswer(m_sourceId, question.questionId(), answerTexts.at(i)),
                             file(), this);
    }
    for (const Question &question : qAsConst(unused))
        new AddAnswerCommand(emptyAnswer(m_sourceId, question.questionId()), file(), this);
    // Registered last, because initQuestions() queues an empty answer for every registered source,
    // and this one has already been given its answers above.
    if (m_registry)
        m_registry->sourceIds.append(m_sourceId);
}

QList<Question> ImportSourceCommand::initQuestions(const QStringList &texts)
{
    int order = file()->getQuestionModel()->nextQuestionOrder();
    QList<Question> questions = file()->dataHelper().findAll<Question>();
    if (m_registry) {
        questions += m_registry->questions;
        // New questions go after those still queued: with a next order of 5 and registry questions
        // at 5 and 6, the first one created here gets 7.
        for (const Question &question : qAsConst(m_registry->questions))
            order = std::max(order, question.questionOrder() + 1);
    }
    // Each existing question strikes out one occurrence only. If the document has the same text
    // twice and the project has it once, one more question is created, so both pairs find their
    // own.
    QStringList missing = texts;
    for (const Question &question : qAsConst(questions))
        missing.removeOne(question.question());
    for (const QString &text : qAsConst(missing)) {
        const Question question(IdManager::instance()->nextQuestionId(), text, order++);
        questions.append(question);
        auto *added = new AddQuestionCommand(question, file(), this);
        if (m_registry) {
            // The sources that earlier imports of the macro add are not listed yet.
            for (int sourceId : qAsConst(m_registry->sourceIds))
                new AddAnswerCommand(emptyAnswer(sourceId, question.questionId()), file(), added);
            m_registry->questions.append(question);
        }
    }
    return questions;
}
