#pragma once

#include <QMap>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class TPJFile;

// What one report reads of the open project, fetched once when the report is written: the
// questions, the source ids with each source's memos and text length, all motifs, and the motifs
// with the codings that the report's criteria keep. Read-only once built.
class ProjectForReport
{
public:
    ProjectForReport(TPJFile *file, const QVariantList &criteria);

    // The field map of the excerpt [start, start + length) of that source's answer to that
    // question; a value that is not a number counts as 0.
    QVariantMap partialAnswer(const QVariant &sourceId, const QVariant &questionId,
                              const QVariant &start, const QVariant &length) const;

    QVariantList questions;
    QVariantList sourceIds;
    // The summed length of all sources' answer texts.
    int totalLength = 0;
    // Source id to the summed length of its answers' plain texts.
    QMap<int, int> lengthBySource;
    // Source id to its memos' field maps, in the service's order.
    QMap<int, QVariantList> memosBySource;
    // One {"motif", "highlights"} map per motif that the criteria select.
    QVariantList motifsWithHighlights;
    QVariantList motifs;
    TPJFile *file = nullptr;
};
