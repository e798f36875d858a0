#pragma once

#include <QString>

// The query texts that read motifs: id lists and the motifs with their codings under a criterion.
class MotifQuery
{
public:
    // {motifQueryList{id}}
    static QString findIds();
    // The ids of the motifs below that parent.
    static QString findIdsByParentId(int parentId);
    // The parent id of every motif, one per motif.
    static QString findIdsOfParents();
    // The id and the parent id of every motif.
    static QString findIdsAndParents();
    // Every motif with the codings that satisfy the criterion "<fieldName> <op> <value>" (for the
    // metadata key keyId unless it is -1); every motif with all its codings when the field name,
    // the operator or the value is empty.
    static QString findWithHighlightsAndCriteria(const QString &fieldName, const QString &op,
                                                 const QString &value, int keyId);
};
