#pragma once

#include <QString>

// The query texts that read questions.
class QuestionQuery
{
public:
    // {questionQueryList{id}}: the ids in question order.
    static QString findIds();
};
