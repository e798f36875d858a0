#pragma once

#include <QString>

// The query texts that read answers.
class QuestionAnswerQuery
{
public:
    // The answers of one source.
    static QString findBySource(int sourceId);
};
