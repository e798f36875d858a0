// The session's analysis reads: partial answers and overlaps of motifs, and the metadata and
// coding overviews.

#include "tpjfile.h"

#include "dataaccess.h"
#include "highlightquery.h"
#include "partialanswerranges.h"

#include <QHash>
#include <QJsonArray>
#include <QPair>

#include <algorithm>

namespace {

using AnswerKey = QPair<int, int>; // source id, question id
using RangesByAnswer = QHash<AnswerKey, QList<AdvancedRange>>;

// The coding ranges of the motifs, grouped by answer (each answer's in the service's order),
// read in one request: one aliased coding list per motif. Repeated ids count once.
QList<RangesByAnswer> codingRangesOfMotifs(const DataHelper &dataHelper, QList<int> motifIds)
{
    // Builds a single query body in which the fields of the motifs stand side by side, each under
    // its own alias: motif ids 7 and 9 give " m0: <field of 7> m1: <field of 9>". The alias
    // carries the position and not the id, so the reply can be read back in the order of motifIds.
    QString text;
    for (int i = 0; i < motifIds.size(); ++i) {
        // The query comes with its own first and last character around the field. They are cut off
        // because an alias can only precede a bare field; one pair of braces is put around the
        // joined text below.
        const QString field = HighlightQuery::findByMotif(motifIds.at(i));
        text += QStringLiteral(" m%1: ").arg(i) + field.mid(1, field.size() - 2);
    }
    const QJsonObject data = dataHelper.rawData(QLatin1Char('{') + text + QLatin1Char('}'));
    QList<RangesByAnswer> result;
    // Appends one entry per id, in the order given, even for a motif without codings: a missing
    // alias reads as an empty array and leaves an empty hash. Callers may therefore address the
    // result by position.
    for (int i = 0; i < motifIds.size(); ++i) {
        RangesByAnswer ranges;
        const QJsonArray rows = data.value(QStringLiteral("m%1").arg(i)).toArray();
        for (const Highlight &coding : DataAccessDetail::toRows<Highlight>(rows, "queryList"))
            ranges[AnswerKey(coding.sourceId(), coding.questionId())].append(
                AdvancedRange{coding.start(), coding.length()});
        result.append(ranges);
    }
    return result;
}

// The reply's rows as maps of the named fields, each the JSON value converted.
QVariantList fieldMaps(const QJsonArray &rows, std::initializer_list<const char *> keys)
{
    QVariantList result;
    // Yields exactly one map per element, in the same order, and metadataForReport pairs the two
    // lists by index. A field absent from the reply still gets its key, with an invalid QVariant
    // as the value.
    for (const QJsonValue &element : rows) {
        const QJsonObject object = element.toObject();
        QVariantMap row;
        for (const char *key : keys)
            row.insert(QLatin1String(key), object.value(QLatin1String(key)).toVariant());
        result.append(row);
    }
    return result;
}

} // namespace

// Pools the codings of the given motifs per answer, merges the pooled ranges and turns each merged
// range into one excerpt. The excerpts follow the order of the source model, then of the question
// model, then of the merged ranges.
QVariantList TPJFile::partialAnswersForMotifs(const QList<int> &motifIds) const
{
    QVariantList result;
    QList<int> ids;
    // Drops repeated ids while keeping the first occurrence, so that each motif is requested only
    // once.
    for (int id : motifIds) {
        if (!ids.contains(id))
            ids.append(id);
    }
    // Leaves before the request: without ids its body would have no fields, and without both
    // models the answers could not be walked.
    if (ids.isEmpty() || !m_sourceModel || !m_questionModel)
        return result;
    RangesByAnswer codings;
    // Ranges of different motifs on the same answer end up in one list, so the merge further down
    // works across motifs and not per motif.
    for (const RangesByAnswer &ofMotif : codingRangesOfMotifs(m_dataHelper, ids)) {
        for (auto it = ofMotif.cbegin(); it != ofMotif.cend(); ++it)
            codings[it.key()] += it.value();
    }
    if (codings.isEmpty())
        return result;
    const QList<Source> sources = m_sourceModel->items();
    const QList<Question> questions = m_questionModel->items();
    // Walks the models instead of the hash, since QHash has no defined order. Codings whose source
    // or question is not in the models yield no excerpt.
    for (const Source &source : sources) {
        for (const Question &question : questions) {
            const auto found = codings.constFind(
                AnswerKey(source.sourceId(), question.questionId()));
            if (found == codings.cend())
                continue;
            for (const AdvancedRange &range : PartialAnswerRanges::merged(found.value()))
                result.append(
                    QVariant::fromValue(partialAnswer(source.sourceId(), question.questionId(),
                                                      range.start, range.length)));
        }
    }
    return result;
}

// For two different motifs, gives one excerpt per range that PartialAnswerRanges::overlaps finds
// within an answer coded with both. The same id twice takes a separate path, which needs neither
// model and keeps the order of the reply.
QVariantList TPJFile::partialAnswersForOverlapsBetweenMotifs(int motif1Id, int motif2Id) const
{
    QVariantList result;
    if (motif1Id == motif2Id) {
        // One excerpt per coding of the motif, overlapping ones included.
        for (const Highlight &coding :
             m_dataHelper.queryList<Highlight>(HighlightQuery::findByMotif(motif1Id)))
            result.append(QVariant::fromValue(partialAnswer(coding.sourceId(), coding.questionId(),
                                                            coding.start(), coding.length())));
        return result;
    }
    if (!m_sourceModel || !m_questionModel)
        return result;
    // Index 0 holds the ranges of motif1Id and index 1 those of motif2Id. If either is empty there
    // can be no overlap, and the walk over the answers is skipped.
    const QList<RangesByAnswer> codings = codingRangesOfMotifs(m_dataHelper, {motif1Id, motif2Id});
    if (codings.size() != 2 || codings.at(0).isEmpty() || codings.at(1).isEmpty())
        return result;
    const QList<Source> sources = m_sourceModel->items();
    const QList<Question> questions = m_questionModel->items();
    for (const Source &source : sources) {
        for (const Question &question : questions) {
            const AnswerKey key(source.sourceId(), question.questionId());
            const auto first = codings.at(0).constFind(key);
            const auto second = codings.at(1).constFind(key);
            // Ranges are positions within one answer, so they are compared only where both motifs
            // have a coding for the same source and question.
            if (first == codings.at(0).cend() || second == codings.at(1).cend())
                continue;
            for (const AdvancedRange &range :
                 PartialAnswerRanges::overlaps(first.value(), second.value()))
                result.append(
                    QVariant::fromValue(partialAnswer(source.sourceId(), question.questionId(),
                                                      range.start, range.length)));
        }
    }
    return result;
}

// Without a motif model the answer is false; otherwise the model decides.
bool TPJFile::canReparent(int motifId, int newParentId) const
{
    return m_motifModel && m_motifModel->canReparent(motifId, newParentId);
}

int TPJFile::getOverlap(int motifID1, int motifID2) const
{
    // The ids fill the placeholders in order: 3 and 8 give "{highlightOverlapCount(motifId1: 3
    // motifId2: 8)}". The second argument repeats the field's name and must change together with
    // the query.
    return m_dataHelper.getCount(QStringLiteral("{highlightOverlapCount(motifId1: %1 motifId2: %2)}")
                                     .arg(motifID1)
                                     .arg(motifID2),
                                 QStringLiteral("highlightOverlapCount"));
}

int TPJFile::getOverlappingMotifsCount(int motifId) const
{
    return m_dataHelper.getCount(QStringLiteral("{motifOverlapCount(id: %1)}").arg(motifId),
                                 QStringLiteral("motifOverlapCount"));
}

QVariantList TPJFile::metadataForReport(const QVariant &sourceId) const
{
    QVariantList result;
    if (!isOpened())
        return result;
    const QJsonArray rows
        = m_dataHelper
              .rawQuery(QStringLiteral("{sourceMetadataListForReport(sourceId: %1){id key value "
                                       "keyId valueId sourceId author timestamp}}")
                            .arg(sourceId.toInt()),
                        QStringLiteral("sourceMetadataListForReport"))
              .toArray();
    // The "id" field is left out here because the loop below adds it under another name,
    // "metadataId".
    result = fieldMaps(rows,
                       {"key", "value", "keyId", "valueId", "sourceId", "author", "timestamp"});
    for (int i = 0; i < result.size(); ++i) {
        QVariantMap row = result.at(i).toMap();
        row.insert(QStringLiteral("metadataId"),
                   rows.at(i).toObject().value(QLatin1String("id")).toVariant());
        // toMap() returned a copy, so the extended row has to be written back.
        result[i] = row;
    }
    return result;
}

// Returns one row per value of the key and, when some sources have no value, a closing "Not
// Defined" row. Adding that row changes the base of the shares, so keyOccurrences and keyFactor
// are then recomputed for all rows.
QVariantList TPJFile::metadataOverviewForKeyId(const QVariant &keyId) const
{
    QVariantList result;
    if (!isOpened())
        return result;
    const QString notDefined = tr("Not Defined");
    const QJsonArray rows
        = m_dataHelper
              .rawQuery(QStringLiteral("{sourceMetadataOverviewForKeyId(keyId: %1){value "
                                       "valueFactor valueOccurrences keyOccurrences keyFactor "
                                       "sourcesCount sourcesOccurrences}}")
                            .arg(keyId.toInt()),
                        QStringLiteral("sourceMetadataOverviewForKeyId"))
              .toArray();
    result = fieldMaps(rows, {"value", "valueFactor", "valueOccurrences", "keyOccurrences",
                              "keyFactor", "sourcesCount", "sourcesOccurrences"});

    if (result.isEmpty()) {
        // No source holds a value of the key: all of them are without one.
        const int sources = sourceIds().size();
        result.append(QVariantMap{{QStringLiteral("value"), notDefined},
                                  {QStringLiteral("valueFactor"), 1},
                                  {QStringLiteral("valueOccurrences"), sources},
                                  {QStringLiteral("keyOccurrences"), sources},
                                  {QStringLiteral("keyFactor"), 1},
                                  {QStringLiteral("sourcesCount"), sources},
                                  {QStringLiteral("sourcesOccurrences"), sources}});
        return result;
    }

    // The totals are taken from the last row alone, which relies on the reply repeating them in
    // each row. With 10 sources of which 8 have a value, missing is 2.
    const QVariantMap last = result.last().toMap();
    const int total = last.value(QStringLiteral("sourcesCount")).toInt();
    const int missing = total - last.value(QStringLiteral("sourcesOccurrences")).toInt();
    // With no source left over, the rows go back as received. The test for a total of zero also
    // protects the division below.
    if (missing == 0 || total == 0)
        return result;

    // Starting from a copy keeps sourcesOccurrences in the new row. With 2 of 10 sources missing,
    // share is 0.2; it stays as valueFactor, while keyFactor is replaced in the last loop.
    QVariantMap undefinedRow = last;
    const double share = double(missing) / total;
    undefinedRow.insert(QStringLiteral("value"), notDefined);
    undefinedRow.insert(QStringLiteral("valueFactor"), share);
    undefinedRow.insert(QStringLiteral("keyFactor"), share);
    undefinedRow.insert(QStringLiteral("valueOccurrences"), missing);
    undefinedRow.insert(QStringLiteral("sourcesCount"), total);
    result.append(undefinedRow);

    // The bar's segments: every row's share of all links plus the sources without a value.
    int sum = 0;
    // A source may hold several values, so the sum can exceed the number of sources. Values with 5
    // and 4 links plus 2 missing sources give 11, and keyFactor becomes 5/11, 4/11 and 2/11, which
    // add up to 1.
    for (const QVariant &row : qAsConst(result))
        sum += row.toMap().value(QStringLiteral("valueOccurrences")).toInt();
    for (QVariant &row : result) {
        QVariantMap map = row.toMap();
        map.insert(QStringLiteral("keyOccurrences"), sum);
        map.insert(QStringLiteral("keyFactor"),
                   sum == 0 ? 0.0 : map.value(QStringLiteral("valueOccurrences")).toDouble() / sum);
        row = map;
    }
    return result;
}

// Counts codings of the given motifs per value of the key, where metadataOverviewForKeyId counts
// sources. Both factors of a row carry the same share.
QVariantList TPJFile::metadataOverviewForKeyAndMotifId(const QVariant &keyId,
                                                       const QList<int> &motifIds) const
{
    QVariantList result;
    if (!isOpened())
        return result;
    // Ids 3 and 5 become "[3 5 ]": GraphQL accepts white space between list items, so no commas
    // are needed. An empty list gives "[]".
    QString ids = QStringLiteral("[");
    for (int id : motifIds)
        ids += QString::number(id) + QLatin1Char(' ');
    ids += QLatin1Char(']');
    const QJsonArray rows
        = m_dataHelper
              .rawQuery(QStringLiteral("{sourceMetadataOverviewForKeyAndMotifsId(keyId: %1, "
                                       "motifIds: %2){value valueOccurrences sourcesOccurrences}}")
                            .arg(keyId.toInt())
                            .arg(ids),
                        QStringLiteral("sourceMetadataOverviewForKeyAndMotifsId"))
              .toArray();
    // The share of all codings of the motifs; none when there are no codings.
    const auto share = [](int part, int whole) { return whole == 0 ? 0.0 : double(part) / whole; };
    // Both stay 0 when the reply has no rows; missing is then 0 too, and the result is empty,
    // without a "Not Defined" row.
    int sum = 0;
    int codings = 0;
    for (const QJsonValue &element : rows) {
        const QJsonObject object = element.toObject();
        const int occurrences = object.value(QLatin1String("valueOccurrences")).toInt(0);
        // Overwritten on each pass, as it is the total for all rows and not a part to add up.
        // After the loop the last row's figure stands.
        codings = object.value(QLatin1String("sourcesOccurrences")).toInt(0);
        result.append(
            QVariantMap{{QStringLiteral("keyFactor"), share(occurrences, codings)},
                        {QStringLiteral("valueFactor"), share(occurrences, codings)},
                        {QStringLiteral("value"), object.value(QLatin1String("value")).toVariant()},
                        {QStringLiteral("valueOccurrences"), occurrences}});
        sum += occurrences;
    }
    // With 20 codings and values counted 12 and 5 times, 3 remain, and the rows get the shares
    // 0.6, 0.25 and 0.15. A difference of zero or less adds no row.
    const int missing = codings - sum;
    if (missing > 0)
        result.append(QVariantMap{{QStringLiteral("keyFactor"), share(missing, codings)},
                                  {QStringLiteral("valueFactor"), share(missing, codings)},
                                  {QStringLiteral("value"), QStringLiteral("Not Defined")},
                                  {QStringLiteral("valueOccurrences"), missing}});
    return result;
}

QVariantList TPJFile::highlightsOverviewPerSourceForMotif(const QVariant &motifId) const
{
    QVariantList result;
    // The id -1 gets an empty list without a request being sent.
    if (motifId == QVariant(-1))
        return result;
    const QJsonArray rows = m_dataHelper
                                .rawQuery(QStringLiteral(
                                              "{highlightsOverviewPerSourceForMotif(id: %1){"
                                              "motifHighlights sourceHighlights sourceTitle}}")
                                              .arg(motifId.toInt()),
                                          QStringLiteral("highlightsOverviewPerSourceForMotif"))
                                .toArray();
    return fieldMaps(rows, {"sourceTitle", "motifHighlights", "sourceHighlights"});
}
