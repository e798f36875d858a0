/*
 * Reads one motif's codings grouped by answer, lists the project's answers in model order, and
 * reserves new coding ids. The functions don't call each other and keep nothing between calls.
 */
#include "motifcodings_p.h"

#include "dataaccess.h"
#include "highlightquery.h"
#include "reservedids_p.h"
#include "tpjfile.h"

namespace MotifCodings {

QHash<Pair, QList<Highlight>> byAnswer(TPJFile *file, int motifId)
{
    QHash<Pair, QList<Highlight>> groups;
    for (Highlight coding :
         file->dataHelper().queryList<Highlight>(HighlightQuery::findByMotif(motifId))) {
        coding.detach();
        // The first coding of an answer creates its group, so an answer without codings has no
        // key.
        groups[Pair(coding.sourceId(), coding.questionId())].append(coding);
    }
    return groups;
}

QList<Pair> answersInOrder(TPJFile *file)
{
    const QList<Source> sources = file->getSourceModel()->items();
    const QList<Question> questions = file->getQuestionModel()->items();
    QList<Pair> pairs;
    // Two sources and three questions give six pairs; an empty list on either side gives none.
    pairs.reserve(sources.size() * questions.size());
    for (const Source &source : sources) {
        for (const Question &question : questions)
            pairs.append(Pair(source.sourceId(), question.questionId()));
    }
    return pairs;
}

QList<int> reserveCodingIds(TPJFile *file, int count)
{
    return reserveIds(file, QStringLiteral("highlight"), count);
}

} // namespace MotifCodings
