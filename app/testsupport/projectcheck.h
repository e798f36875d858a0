#pragma once

// What the tests of changes to an open project share: settle(), which waits until every change
// sent so far has come back and been handled, and the project invariant that each step of those
// tests checks first.

#include "dataaccess.h"
#include "highlight.h"
#include "memo.h"
#include "questionanswer.h"
#include "testproject.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>

// Sends one blocking request after the queued ones and then handles the pushes that came before
// its answer. The service answers a connection's requests in order, so every change sent before
// it has been stored and its push is waiting on this thread's event queue.
inline void settle(TPJFile *session = TPJFile::instance())
{
    session->dataHelper().rawQuery(QStringLiteral("{questionQueryList{id}}"),
                                   QStringLiteral("questionQueryList"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Generates the project at path and opens it on the session in the mode of structured
// questions, starting the local service first unless the session is connected; once the pushes
// of the open are handled, whether it opened.
inline bool openGeneratedProject(const QString &path, const tessaro::bench::ProjectSize &size)
{
    TPJFile *session = TPJFile::instance();
    const QJsonObject info = generateTestProject(path, size);
    if (!session->dataHelper().isConnected() && !session->dataHelper().connectToServer(false))
        return false;
    if (!session->openProject(info, false, QString(), false, true))
        return false;
    settle();
    return true;
}

namespace ProjectCheck {

// The keys that occur more than once among the rows.
template<typename T>
QStringList duplicateIds(const QString &table, const QList<T> &rows)
{
    QStringList breaches;
    QSet<decltype(rows.first().getId())> seen;
    for (const T &row : rows) {
        if (seen.contains(row.getId()))
            breaches.append(QStringLiteral("%1: id %2 twice").arg(table).arg(row.getId()));
        seen.insert(row.getId());
    }
    return breaches;
}

// The differences between a list model's rows and the service's rows, matched by key: a row
// missing on either side, or one whose sent fields differ.
template<typename T, typename Model>
QStringList compareModel(const QString &table, const Model *model, const QList<T> &stored)
{
    QStringList breaches = duplicateIds(table, stored);
    const QList<T> listed = model->items();
    breaches += duplicateIds(table + QStringLiteral(" model"), listed);
    QHash<decltype(stored.first().getId()), T> byId;
    for (const T &row : stored)
        byId.insert(row.getId(), row);
    for (const T &row : listed) {
        const auto found = byId.constFind(row.getId());
        if (found == byId.constEnd())
            breaches.append(QStringLiteral("%1: model lists %2, the service does not")
                                .arg(table)
                                .arg(row.getId()));
        else if (!found->hasSameValues(row))
            breaches.append(
                QStringLiteral("%1: %2 differs from the service").arg(table).arg(row.getId()));
    }
    if (listed.size() != stored.size())
        breaches.append(QStringLiteral("%1: model holds %2 rows, the service %3")
                            .arg(table)
                            .arg(listed.size())
                            .arg(stored.size()));
    return breaches;
}

// Where a coding or memo does not lie inside the plain text of its answer.
template<typename T>
QStringList outsideTheirText(const QString &table, const QList<T> &rows,
                             const QHash<QPair<int, int>, int> &textLengths)
{
    QStringList breaches;
    for (const T &row : rows) {
        const QPair<int, int> pair(row.sourceId(), row.questionId());
        const auto length = textLengths.constFind(pair);
        if (length == textLengths.constEnd())
            breaches.append(QStringLiteral("%1 %2: no answer of source %3 to question %4")
                                .arg(table)
                                .arg(row.getId())
                                .arg(pair.first)
                                .arg(pair.second));
        else if (row.start() < 0 || row.length() <= 0 || row.end() > *length)
            breaches.append(QStringLiteral("%1 %2: [%3, %4) outside its text of %5")
                                .arg(table)
                                .arg(row.getId())
                                .arg(row.start())
                                .arg(row.end())
                                .arg(*length));
    }
    return breaches;
}

} // namespace ProjectCheck

// The breaches of the project invariant, none when it holds: each of the session's list models
// equals the service's rows, ids are unique in each table, every coding and memo lies inside its
// answer's plain text and, with everyAnswer, every source has exactly one answer per question.
// Call it after settle().
inline QStringList projectInvariantBreaches(bool everyAnswer = true,
                                            TPJFile *session = TPJFile::instance())
{
    using namespace ProjectCheck;
    DataHelper &service = session->dataHelper();
    QStringList breaches;
    const QList<QuestionAnswer> answers = service.findAll<QuestionAnswer>();
    const QList<Source> sources = service.findAll<Source>();
    const QList<Question> questions = service.findAll<Question>();
    breaches += compareModel(QStringLiteral("motifs"), session->getMotifModel(),
                             service.findAll<Motif>());
    breaches += compareModel(QStringLiteral("sources"), session->getSourceModel(), sources);
    breaches += compareModel(QStringLiteral("questions"), session->getQuestionModel(), questions);
    breaches += compareModel(QStringLiteral("answers"), session->getQuestionAnswerModel(), answers);
    breaches += compareModel(QStringLiteral("metadata keys"), session->getSourceMetadataKeyModel(),
                             service.findAll<SourceMetadataKey>());
    breaches += compareModel(QStringLiteral("metadata values"),
                             session->getSourceMetadataValueModel(),
                             service.findAll<SourceMetadataValue>());
    breaches += compareModel(QStringLiteral("metadata links"), session->getSourceMetadataModel(),
                             service.findAll<SourceMetadata>());
    breaches += compareModel(QStringLiteral("groups"), session->getGroupModel(),
                             service.findAll<Group>());
    breaches += compareModel(QStringLiteral("motif groups"), session->getMotifGroupModel(),
                             service.findAll<MotifGroup>());
    breaches += compareModel(QStringLiteral("shortcut keys"), session->getMotifShortcutKeyModel(),
                             service.findAll<MotifShortcutKey>());
    breaches += compareModel(QStringLiteral("chat"), session->getChatModel(),
                             service.findAll<ChatMessage>());

    QHash<QPair<int, int>, int> textLengths;
    QHash<QPair<int, int>, int> answerCounts;
    for (const QuestionAnswer &answer : answers) {
        const QPair<int, int> pair(answer.sourceId(), answer.questionId());
        textLengths.insert(pair, answer.length());
        ++answerCounts[pair];
    }
    const QList<Highlight> codings = service.findAll<Highlight>();
    const QList<Memo> memos = service.findAll<Memo>();
    breaches += duplicateIds(QStringLiteral("codings"), codings);
    breaches += duplicateIds(QStringLiteral("memos"), memos);
    breaches += outsideTheirText(QStringLiteral("coding"), codings, textLengths);
    breaches += outsideTheirText(QStringLiteral("memo"), memos, textLengths);

    if (everyAnswer) {
        for (const Source &source : sources) {
            for (const Question &question : questions) {
                const int count = answerCounts.value(
                    QPair<int, int>(source.sourceId(), question.questionId()));
                if (count != 1)
                    breaches.append(QStringLiteral("source %1 has %2 answers to question %3")
                                        .arg(source.sourceId())
                                        .arg(count)
                                        .arg(question.questionId()));
            }
        }
        if (answers.size() != sources.size() * questions.size())
            breaches.append(QStringLiteral("%1 answers for %2 sources and %3 questions")
                                .arg(answers.size())
                                .arg(sources.size())
                                .arg(questions.size()));
    }
    return breaches;
}

// Fails the running test, listing the breaches, when there are any.
inline void checkNoBreaches(const QStringList &breaches)
{
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(QStringLiteral("; "))));
}

// Fails the running test with the breaches of the project invariant, if any.
#define VERIFY_PROJECT_INVARIANT() \
    do { \
        const QStringList breaches_ = projectInvariantBreaches(); \
        QVERIFY2(breaches_.isEmpty(), qPrintable(breaches_.join(QStringLiteral("; ")))); \
    } while (false)
