#include "projectforreport.h"

#include "questionanswer.h"
#include "tpjfile.h"

ProjectForReport::ProjectForReport(TPJFile *file, const QVariantList &criteria)
    : file(file)
{
    questions = file->questions();
    sourceIds = file->sourceIds();
    motifsWithHighlights = file->motifsWithHighlightsAndCriteria(criteria);
    motifs = file->motifs();
    for (const QVariant &entry : qAsConst(sourceIds)) {
        if (!entry.isValid())
            continue;
        const int id = entry.toInt();
        memosBySource.insert(id, file->memos(id));
        // The length of an answer's plain text, also for HTML answers, so that coverages relate
        // the codings' lengths (counted in plain text) to the same kind of count.
        int sum = 0;
        const QVariantList answers = file->answers(id);
        for (const QVariant &answer : answers) {
            const QString text = answer.toMap().value(QStringLiteral("answer")).toString();
            if (!text.isEmpty())
                sum += QuestionAnswer(-1, -1, id, QString(), text, QDateTime()).length();
        }
        totalLength += sum;
        lengthBySource.insert(id, sum);
    }
}

QVariantMap ProjectForReport::partialAnswer(const QVariant &sourceId, const QVariant &questionId,
                                            const QVariant &start, const QVariant &length) const
{
    const QuestionAnswer excerpt = file->partialAnswer(sourceId, questionId, start, length);
    if (excerpt.isValid() && excerpt.answerId() >= 0)
        return excerpt.toVariantMap();
    // The invalid answer: no ids, no text, no time.
    return {{QStringLiteral("answerId"), -1},      {QStringLiteral("questionId"), -1},
            {QStringLiteral("sourceId"), -1},      {QStringLiteral("author"), QString()},
            {QStringLiteral("answer"), QString()}, {QStringLiteral("timestamp"), QDateTime()},
            {QStringLiteral("isHtml"), false}};
}
