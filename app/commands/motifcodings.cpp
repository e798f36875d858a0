#include "motifcodings_p.h"

#include "dataaccess.h"
#include "highlightquery.h"
#include "tpjfile.h"

#include <QJsonObject>

namespace MotifCodings {

QHash<Pair, QList<Highlight>> byAnswer(TPJFile *file, int motifId)
{
    QHash<Pair, QList<Highlight>> groups;
    for (Highlight coding :
         file->dataHelper().queryList<Highlight>(HighlightQuery::findByMotif(motifId))) {
        coding.detach();
        groups[Pair(coding.sourceId(), coding.questionId())].append(coding);
    }
    return groups;
}

QList<Pair> answersInOrder(TPJFile *file)
{
    const QList<Source> sources = file->getSourceModel()->items();
    const QList<Question> questions = file->getQuestionModel()->items();
    QList<Pair> pairs;
    pairs.reserve(sources.size() * questions.size());
    for (const Source &source : sources) {
        for (const Question &question : questions)
            pairs.append(Pair(source.sourceId(), question.questionId()));
    }
    return pairs;
}

QList<int> reserveCodingIds(TPJFile *file, int count)
{
    // Up to this many ids in one request, so that a large duplicate sends a few requests of a
    // bounded size.
    constexpr int perRequest = 2000;
    QList<int> ids;
    ids.reserve(qMax(0, count));
    while (ids.size() < count) {
        const int asked = qMin(perRequest, count - ids.size());
        QString query = QStringLiteral("{");
        for (int i = 0; i < asked; ++i)
            query += QStringLiteral("i%1: highlightMaxId(next: true) ").arg(i);
        query += QLatin1Char('}');
        const QJsonObject data = file->dataHelper().rawData(query);
        for (int i = 0; i < asked; ++i) {
            const int id = data.value(QStringLiteral("i%1").arg(i)).toInt();
            if (id <= 0)
                return ids;
            ids.append(id);
        }
    }
    return ids;
}

} // namespace MotifCodings
