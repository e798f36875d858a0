#pragma once

#include <QJsonArray>
#include <QVariantList>

// The coverage rows of the report: the service's sums of coded characters per motif, per author
// and per author within each motif, turned into unrounded percentages of a total text length
// (0 when the total is 0) and of the reference length that the service sends with the row
// ("totalLen"; 0 when that is 0). Rows keep the service's order.
class CoverageStatistics
{
public:
    // {"motifId", "coverage", "count"} per row.
    static QVariantList byMotif(const QJsonArray &rows, int total);
    // {"author", "coverage", "count", "share"} per row.
    static QVariantList byAuthor(const QJsonArray &rows, int total);
    // {"motifId", "authors": the per-author maps} per run of consecutive rows of one motif.
    static QVariantList byMotifAndAuthor(const QJsonArray &rows, int total);
};
