/*
 * Turns the snapshot of a project into JSON arrays: its coded passages by question, motif and
 * source, its memos by source, and coverage figures per motif. Motif entries carry their codings
 * under "highlights"; the builders pick codings out of them by comparing ids, ask the project for
 * the matching excerpt and add identity and coverage to it. An entry that a builder finds empty or
 * without the id it needs is logged with its index and skipped, and the rest of the array is still
 * built. The builders only read the snapshot, so they can run in any order.
 */
#include "reporttextsections.h"

#include "projectforreport.h"
#include "reportdatafile.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kMotifId = QStringLiteral("motifId");
const QString kSourceId = QStringLiteral("sourceId");
const QString kQuestionId = QStringLiteral("questionId");
const QString kQuotes = QStringLiteral("quotes");

QByteArray indented(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

// The excerpt's fields as JSON; a missing time stamp is null.
QJsonObject excerptJson(const QVariantMap &excerpt)
{
    QJsonObject json = QJsonObject::fromVariantMap(excerpt);
    const QString stamp = QStringLiteral("timestamp");
    // The insert also covers an excerpt without the key, so the field is present in every row, and
    // it replaces a stamp that cannot be read as a date and time.
    if (!excerpt.value(stamp).toDateTime().isValid())
        json.insert(stamp, QJsonValue::Null);
    return json;
}

// The excerpt that the coding covers, with the coding's identity and coverage.
QJsonObject quote(const ProjectForReport &project, const QVariantMap &coding, int sourceId,
                  bool withMotif)
{
    const QVariant length = coding.value(QStringLiteral("length"));
    QJsonObject quote = excerptJson(project.partialAnswer(sourceId, coding.value(kQuestionId),
                                                          coding.value(QStringLiteral("start")),
                                                          length));
    quote.insert(QStringLiteral("start"), coding.value(QStringLiteral("start")).toInt());
    quote.insert(QStringLiteral("highlightId"), coding.value(QStringLiteral("highlightId")).toInt());
    // Only the arrangement by motif passes false: there the id stands once on the enclosing
    // object.
    if (withMotif)
        quote.insert(kMotifId, coding.value(kMotifId).toInt());
    // For a coding of length 50 in a source of 200 within a project of 1000, the two shares are 50
    // × 100 / 200 = 25 and 50 × 100 / 1000 = 5. A source without a recorded length counts as 0
    // long, for which _percentage gives 0.
    const int coded = length.toInt();
    quote.insert(QStringLiteral("source_percentage"),
                 _percentage(coded, project.lengthBySource.value(sourceId, 0)));
    quote.insert(QStringLiteral("global_percentage"), _percentage(coded, project.totalLength));
    return quote;
}

// Both ids must be present, since toInt turns a missing one into 0: without the checks a coding
// that has no source would match a source with id 0.
bool sameId(const QVariant &a, const QVariant &b)
{
    return a.isValid() && b.isValid() && a.toInt() == b.toInt();
}

// The codings of every motif entry, in entry order, that have `value` under `key`.
QVariantList codingsWith(const ProjectForReport &project, const QString &key, const QVariant &value)
{
    QVariantList result;
    // A passage coded under two motifs gives two results, one from each entry, which is why the
    // quotes built from them carry their motif id.
    for (const QVariant &entry : project.motifsWithHighlights) {
        const QVariantList codings = entry.toMap().value(QStringLiteral("highlights")).toList();
        for (const QVariant &coding : codings) {
            if (sameId(coding.toMap().value(key), value))
                result.append(coding);
        }
    }
    return result;
}

// The motif id of a motif entry; invalid when the entry names none.
QVariant motifIdOf(const QVariant &entry)
{
    // toMap gives an empty map for a missing value, so a broken entry ends in an invalid id;
    // callers test isValid before they use it.
    return entry.toMap().value(QStringLiteral("motif")).toMap().value(kMotifId);
}

} // namespace

// Walks the questions in snapshot order and collects the codings of each from all motifs. A
// question without codings still gets its object, with an empty array of quotes.
QByteArray _getTextSortedByQuestionJSON(const ProjectForReport &project)
{
    QJsonArray result;
    for (int i = 0; i < project.questions.size(); ++i) {
        const QVariantMap question = project.questions.at(i).toMap();
        if (question.isEmpty()) {
            qWarning() << "_getTextSortedByQuestionJSON(): NULL question at index" << i;
            continue;
        }
        const QVariantList codings = codingsWith(project, kQuestionId, question.value(kQuestionId));
        QJsonArray quotes;
        for (int j = 0; j < codings.size(); ++j) {
            const QVariantMap coding = codings.at(j).toMap();
            if (coding.isEmpty()) {
                qWarning() << "_getTextSortedByQuestionJSON(): NULL Highlight at index" << j;
                continue;
            }
            quotes.append(quote(project, coding, coding.value(kSourceId).toInt(), true));
        }
        result.append(QJsonObject{{kQuestionId, question.value(kQuestionId).toInt()},
                                  {QStringLiteral("question"),
                                   question.value(QStringLiteral("question")).toString()},
                                  {kQuotes, quotes}});
    }
    return indented(result);
}

// Walks the sources in snapshot order inside each motif and filters the motif's codings for each,
// which groups the quotes by source. Codings of a source that is not in sourceIds therefore do not
// appear.
QByteArray _getTextSortedByCodeJSON(const ProjectForReport &project)
{
    QJsonArray result;
    for (int i = 0; i < project.motifsWithHighlights.size(); ++i) {
        const QVariant &entry = project.motifsWithHighlights.at(i);
        const QVariant motifId = motifIdOf(entry);
        if (!motifId.isValid()) {
            qWarning() << "getTextSortedByCodeJSON(): NULL Motif at index" << i;
            continue;
        }
        const QVariantList codings = entry.toMap().value(QStringLiteral("highlights")).toList();
        QJsonArray quotes;
        for (int s = 0; s < project.sourceIds.size(); ++s) {
            const QVariant &sourceId = project.sourceIds.at(s);
            if (!sourceId.isValid()) {
                qWarning() << "getTextSortedByCodeJSON(): NULL Source at index" << s;
                continue;
            }
            for (const QVariant &value : codings) {
                const QVariantMap coding = value.toMap();
                // The coding's own motif id is checked as well, so one that is listed under this
                // entry but names another motif, or none, is dropped.
                if (sameId(coding.value(kMotifId), motifId)
                    && sameId(coding.value(kSourceId), sourceId))
                    quotes.append(quote(project, coding, sourceId.toInt(), false));
            }
        }
        // A motif without quotes is left out here, so this array can be shorter than the motif
        // list.
        if (!quotes.isEmpty())
            result.append(QJsonObject{{kMotifId, motifId.toInt()}, {kQuotes, quotes}});
    }
    return indented(result);
}

// For each source, codingsWith searches all motif entries again, so the quotes of one source come
// in motif order. Sources without codings keep their object with empty quotes.
QByteArray _getTextSortedBySourceJSON(const ProjectForReport &project)
{
    QJsonArray result;
    for (int s = 0; s < project.sourceIds.size(); ++s) {
        const QVariant &sourceId = project.sourceIds.at(s);
        if (!sourceId.isValid()) {
            qWarning() << "getTextSortedBySourceJSON(): NULL Source at index" << s;
            continue;
        }
        const QVariantList codings = codingsWith(project, kSourceId, sourceId);
        QJsonArray quotes;
        for (int j = 0; j < codings.size(); ++j) {
            const QVariantMap coding = codings.at(j).toMap();
            if (coding.isEmpty()) {
                qWarning() << "getTextSortedBySourceJSON(): NULL Highlight at index" << j;
                continue;
            }
            quotes.append(quote(project, coding, sourceId.toInt(), true));
        }
        result.append(QJsonObject{{kSourceId, sourceId.toInt()}, {kQuotes, quotes}});
    }
    return indented(result);
}

// Memos come from memosBySource, keyed by the integer id, instead of from the motif entries; a
// source without memos gets an empty array.
QByteArray _getMemosSortedBySourceJSON(const ProjectForReport &project)
{
    QJsonArray result;
    for (int s = 0; s < project.sourceIds.size(); ++s) {
        const QVariant &sourceId = project.sourceIds.at(s);
        if (!sourceId.isValid()) {
            qWarning() << "getMemosSortedBySourceJSON(): NULL Source at index" << s;
            continue;
        }
        const QVariantList memos = project.memosBySource.value(sourceId.toInt());
        QJsonArray rows;
        for (int j = 0; j < memos.size(); ++j) {
            const QVariantMap memo = memos.at(j).toMap();
            if (memo.isEmpty()) {
                qWarning() << "getMemosSortedBySourceJSON(): NULL Memo at index" << j;
                continue;
            }
            // A memo row starts from the excerpt that the memo covers and takes the memo's id and
            // text on top; unlike a quote it has no percentages.
            QJsonObject row = excerptJson(
                project.partialAnswer(sourceId, memo.value(kQuestionId),
                                      memo.value(QStringLiteral("start")),
                                      memo.value(QStringLiteral("length"))));
            row.insert(QStringLiteral("memoId"), memo.value(QStringLiteral("memoId")).toInt());
            row.insert(QStringLiteral("memo"), memo.value(QStringLiteral("content")).toString());
            rows.append(row);
        }
        result.append(QJsonObject{{kSourceId, sourceId.toInt()}, {QStringLiteral("memos"), rows}});
    }
    return indented(result);
}

// Adds up figures where the other builders list passages. With codings of length 30 and 20 in a
// source of 200 and one of 50 in a source of 800, the sources get 50 × 100 / 200 = 25 and 50 × 100
// / 800 = 6.25, with counts 2 and 1; for a total of 1000 the motif gets 100 × 100 / 1000 = 10 and
// count 3.
QByteArray _getTextSortedByCodeSummaryJSON(const ProjectForReport &project)
{
    QJsonArray result;
    for (int i = 0; i < project.motifsWithHighlights.size(); ++i) {
        const QVariant &entry = project.motifsWithHighlights.at(i);
        const QVariant motifId = motifIdOf(entry);
        if (!motifId.isValid()) {
            qWarning() << "getTextSortedByCodeSummaryJSON(): NULL Motif at index" << i;
            continue;
        }
        const QVariantList codings = entry.toMap().value(QStringLiteral("highlights")).toList();
        int motifLength = 0;
        int motifCount = 0;
        QJsonArray interviews;
        for (int s = 0; s < project.sourceIds.size(); ++s) {
            const QVariant &sourceId = project.sourceIds.at(s);
            if (!sourceId.isValid()) {
                qWarning() << "getTextSortedByCodeSummaryJSON(): NULL Source at index" << s;
                continue;
            }
            int length = 0;
            int count = 0;
            for (const QVariant &value : codings) {
                const QVariantMap coding = value.toMap();
                if (sameId(coding.value(kMotifId), motifId)
                    && sameId(coding.value(kSourceId), sourceId)) {
                    length += coding.value(QStringLiteral("length")).toInt();
                    ++count;
                }
            }
            motifLength += length;
            motifCount += count;
            // A source where the motif does not occur still gets a row, with 0 for both figures,
            // so each motif lists the same sources in the same order.
            interviews.append(
                QJsonObject{{kSourceId, sourceId.toInt()},
                            {QStringLiteral("percentage"),
                             _percentage(length, project.lengthBySource.value(sourceId.toInt(), 0))},
                            {QStringLiteral("occurences"), count}});
        }
        result.append(QJsonObject{{kMotifId, motifId.toInt()},
                                  {QStringLiteral("global_percentage"),
                                   _percentage(motifLength, project.totalLength)},
                                  {QStringLiteral("global_occurences"), motifCount},
                                  {QStringLiteral("interviews"), interviews}});
    }
    return indented(result);
}
