#pragma once

#include <QString>

// The query texts that read memos.
class MemoQuery
{
public:
    static QString findBySource(int sourceId);
    static QString findBySourceAndQuestion(int sourceId, int questionId);
    // The memos of one answer that overlap the window of length characters from offset, their
    // positions counted from the window's start and clipped to it.
    static QString findBySourceAndQuestionWithOffset(int sourceId, int questionId, int offset,
                                                     int length);
};
