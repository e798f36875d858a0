/*
 * Turns JSON rows of coded lengths into variant maps holding percentages. The three public
 * functions keep no state and share the helpers here, so a missing length or a zero total gives 0
 * instead of an error. Two of them map row by row, while byMotifAndAuthor() also groups
 * neighbouring rows.
 */
#include "coveragestatistics.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVariantMap>

namespace {

// The percentage that part is of whole; 0 for a whole of 0.
double percentage(double part, double whole)
{
    // Nothing is clamped: a part larger than the whole gives more than 100.
    return whole != 0 ? part / whole * 100 : 0;
}

// A length field of the row; 0 when missing or not a number.
double length(const QJsonObject &row, const char *key)
{
    return row.value(QLatin1String(key)).toDouble(0);
}

// The same length is measured against two wholes: with len 30, total 200 and totalLen 60, coverage
// is 15 and share is 50.
QVariantMap authorMap(const QJsonObject &row, int total)
{
    const double len = length(row, "len");
    return {{QStringLiteral("author"), row.value(QLatin1String("author")).toVariant()},
            {QStringLiteral("coverage"), percentage(len, total)},
            {QStringLiteral("count"), row.value(QLatin1String("count")).toVariant()},
            {QStringLiteral("share"), percentage(len, length(row, "totalLen"))}};
}

} // namespace

QVariantList CoverageStatistics::byMotif(const QJsonArray &rows, int total)
{
    QVariantList result;
    result.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        // An element that is not an object becomes an empty one, so it still yields an entry, with
        // coverage 0.
        const QJsonObject row = value.toObject();
        result.append(
            QVariantMap{{QStringLiteral("motifId"), row.value(QLatin1String("motifId")).toVariant()},
                        {QStringLiteral("coverage"), percentage(length(row, "len"), total)},
                        {QStringLiteral("count"), row.value(QLatin1String("count")).toVariant()}});
    }
    return result;
}

QVariantList CoverageStatistics::byAuthor(const QJsonArray &rows, int total)
{
    QVariantList result;
    result.reserve(rows.size());
    for (const QJsonValue &value : rows)
        result.append(authorMap(value.toObject(), total));
    return result;
}

// Groups in a single pass by comparing each motif with the previous one. Rows of a motif must
// therefore be adjacent: ids 4, 4, 7, 4 give three entries, two of them for motif 4.
QVariantList CoverageStatistics::byMotifAndAuthor(const QJsonArray &rows, int total)
{
    QVariantList result;
    QVariant currentMotif;
    QVariantList authors;
    const auto appendMotif = [&] {
        result.append(QVariantMap{{QStringLiteral("motifId"), currentMotif},
                                  {QStringLiteral("authors"), authors}});
        authors.clear();
    };
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QVariant motifId = row.value(QLatin1String("motifId")).toVariant();
        // The motif is still invalid at the first row, which prevents an empty leading group.
        if (motifId != currentMotif && currentMotif.isValid())
            appendMotif();
        currentMotif = motifId;
        authors.append(authorMap(row, total));
    }
    // No later row closes the last run, so it is flushed here; empty input adds nothing.
    if (!authors.isEmpty())
        appendMotif();
    return result;
}
