// The session's analysis queries: the coverage statistics of the report and the criteria query
// of the query screen.

#include "tpjfile.h"

#include "coveragestatistics.h"
#include "dataaccess.h"
#include "motifquery.h"
#include "querycriterion.h"

#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace {

const QString MotifKey = QStringLiteral("motif");
const QString HighlightsKey = QStringLiteral("highlights");
const QString MotifIdKey = QStringLiteral("motifId");
const QString HighlightIdKey = QStringLiteral("highlightId");

// The coding maps of a list by their id, each id with the positions of its maps in list order.
// Equal maps have equal ids, so a lookup by id followed by a full comparison finds exactly the
// equal maps.
QHash<qlonglong, QVector<int>> codingIndex(const QVariantList &codings)
{
    QHash<qlonglong, QVector<int>> index;
    index.reserve(codings.size());
    for (int i = 0; i < codings.size(); ++i)
        index[codings.at(i).toMap().value(HighlightIdKey).toLongLong()].append(i);
    return index;
}

bool occursIn(const QVariantMap &coding, const QVariantList &codings,
              const QHash<qlonglong, QVector<int>> &index)
{
    const auto found = index.constFind(coding.value(HighlightIdKey).toLongLong());
    if (found == index.constEnd())
        return false;
    for (int position : *found) {
        if (codings.at(position).toMap() == coding)
            return true;
    }
    return false;
}

QVariantList mergeCodings(const QVariantList &left, const QVariantList &right, bool andJunction)
{
    const bool leftLonger = left.size() >= right.size();
    const QVariantList &longer = leftLonger ? left : right;
    const QVariantList &shorter = leftLonger ? right : left;
    const QHash<qlonglong, QVector<int>> index = codingIndex(longer);
    QVariantList merged;
    if (!andJunction)
        merged = longer;
    for (const QVariant &coding : shorter) {
        if (occursIn(coding.toMap(), longer, index) == andJunction)
            merged.append(coding);
    }
    return merged;
}

} // namespace

// Coverage statistics

QVariantList TPJFile::highlightsCoverageByMotif(int total) const
{
    if (!isOpened())
        return {};
    const QJsonValue rows
        = m_dataHelper.rawQuery(QStringLiteral("{highlightsCoverageByMotif{motifId len count}}"),
                                QStringLiteral("highlightsCoverageByMotif"));
    return CoverageStatistics::byMotif(rows.toArray(), total);
}

QVariantList TPJFile::highlightsCoverageByAuthor(int total) const
{
    if (!isOpened())
        return {};
    const QJsonValue rows
        = m_dataHelper.rawQuery(QStringLiteral(
                                    "{highlightsCoverageByAuthor{author len totalLen count}}"),
                                QStringLiteral("highlightsCoverageByAuthor"));
    return CoverageStatistics::byAuthor(rows.toArray(), total);
}

QVariantList TPJFile::highlightsCoverageByMotifAndAuthor(int total) const
{
    if (!isOpened())
        return {};
    const QJsonValue rows = m_dataHelper.rawQuery(
        QStringLiteral("{highlightsCoverageByMotifAndAuthor{motifId author len totalLen count}}"),
        QStringLiteral("highlightsCoverageByMotifAndAuthor"));
    return CoverageStatistics::byMotifAndAuthor(rows.toArray(), total);
}

// Criteria query

QVariantList TPJFile::mergeCriterionResults(const QVariantList &left, const QVariantList &right,
                                            bool andJunction)
{
    if (left.size() != right.size()) {
        qDebug() << "Criterion results mismatch. Invalid data from server.";
        return {};
    }
    // The right rows by motif id, each id with the positions of its rows in order, so that the
    // first row with an equal motif map is found without walking the whole list.
    QHash<qlonglong, QVector<int>> rightByMotif;
    rightByMotif.reserve(right.size());
    QVector<QVariantMap> rightRows;
    rightRows.reserve(right.size());
    for (int i = 0; i < right.size(); ++i) {
        rightRows.append(right.at(i).toMap());
        const QVariantMap motif = rightRows.last().value(MotifKey).toMap();
        rightByMotif[motif.value(MotifIdKey).toLongLong()].append(i);
    }

    QVariantList merged;
    merged.reserve(left.size());
    for (const QVariant &leftValue : left) {
        const QVariantMap leftRow = leftValue.toMap();
        const QVariantMap motif = leftRow.value(MotifKey).toMap();
        const auto candidates = rightByMotif.constFind(motif.value(MotifIdKey).toLongLong());
        if (candidates == rightByMotif.constEnd())
            continue;
        for (int position : *candidates) {
            const QVariantMap &rightRow = rightRows.at(position);
            if (rightRow.value(MotifKey).toMap() != motif)
                continue;
            merged.append(
                QVariantMap{{MotifKey, motif},
                            {HighlightsKey,
                             mergeCodings(leftRow.value(HighlightsKey).toList(),
                                          rightRow.value(HighlightsKey).toList(), andJunction)}});
            break;
        }
    }
    return merged;
}

QVariantList TPJFile::combineCriterionResults(QList<QueryCriterion> criteria)
{
    if (criteria.isEmpty())
        return {};
    // A group needs two members: a level-1 criterion alone in its run counts as level 0.
    int run = 0;
    for (int i = 0; i < criteria.size(); ++i) {
        if (criteria.at(i).level() == 1) {
            ++run;
            if (i == criteria.size() - 1 && run == 1)
                criteria[i].setLevel(0);
        } else {
            if (run == 1)
                criteria[i - 1].setLevel(0);
            run = 0;
        }
    }
    if (criteria.size() == 1)
        return criteria.first().results();

    // Each group collapses into its first member, merged from its right end; the member keeps
    // the first row's junction, which then joins the group with the criterion after it.
    for (int l = criteria.size() - 2; l >= 0; --l) {
        if (criteria.at(l).level() == 1 && criteria.at(l + 1).level() == 1) {
            criteria[l].setResults(mergeCriterionResults(criteria.at(l).results(),
                                                         criteria.at(l + 1).results(),
                                                         criteria.at(l).isAndJunction()));
            criteria.removeAt(l + 1);
        }
    }
    // Then everything from the right, without precedence of AND over OR.
    while (criteria.size() > 1) {
        QueryCriterion &left = criteria[criteria.size() - 2];
        left.setResults(
            mergeCriterionResults(left.results(), criteria.last().results(), left.isAndJunction()));
        criteria.removeLast();
    }
    return criteria.first().results();
}

QVariantList TPJFile::motifsWithHighlightsAndCriteria(const QVariantList &criteria)
{
    if (!isOpened())
        return {};
    QList<QueryCriterion> valid;
    for (const QVariant &value : criteria) {
        const QVariantMap map = value.toMap();
        QueryCriterion criterion(map);
        if (criterion.isValid())
            valid.append(criterion);
        else
            qDebug() << "Invalid criterion:" << map;
    }
    if (valid.isEmpty()) {
        const QJsonValue answer
            = m_dataHelper.rawQuery(MotifQuery::findWithHighlightsAndCriteria(QString(), QString(),
                                                                              QString(), -1),
                                    QStringLiteral("motifQueryListWithHighlightsAndCriteria"));
        // The whole project's codings: written out only when someone reads the debug output.
        if (QLoggingCategory::defaultCategory()->isDebugEnabled())
            qDebug().noquote() << QJsonDocument(answer.toArray()).toJson(QJsonDocument::Compact);
        return QueryCriterion::rowsOfAnswer(answer);
    }
    for (QueryCriterion &criterion : valid)
        criterion.executeQuery(m_dataHelper);
    return combineCriterionResults(valid);
}
