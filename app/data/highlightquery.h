#pragma once

#include <QString>

// The query texts that read codings: id lists and the filtered coding lists.
class HighlightQuery
{
public:
    // {highlightQueryList{id}}
    static QString findIds();
    static QString findIdsByMotifId(int motifId);
    static QString findIdsBySourceId(int sourceId);
    static QString findIdsByQuestionId(int questionId);
    static QString findIdsByQuestionAndSourceId(int questionId, int sourceId);
    static QString findIdsByMotifAndSourceId(int motifId, int sourceId);

    // The codings of one motif in one answer.
    static QString findBySourceQuestionAndMotif(int sourceId, int questionId, int motifId);
    // The codings of one answer whose motif is listed; motifIds holds the ids joined by commas.
    static QString findBySourceQuestionAndMotifs(int sourceId, int questionId,
                                                 const QString &motifIds);
    static QString findByMotif(int motifId);
    static QString findBySource(int sourceId);
    static QString findBySourceAndQuestion(int sourceId, int questionId);
    // The codings of one answer that overlap the window of length characters from offset, their
    // positions counted from the window's start and clipped to it.
    static QString findBySourceAndQuestionWithOffset(int sourceId, int questionId, int offset,
                                                     int length);
    // The codings of one motif that satisfy a criterion, formed as in
    // MotifQuery::findWithHighlightsAndCriteria.
    static QString queryWithCriteria(int motifId, const QString &fieldName, const QString &op,
                                     const QString &value, int keyId);
};
