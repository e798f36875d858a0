#pragma once

#include "field.h"
#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// The text of one source for one question.
struct QuestionAnswer
{
    std::int64_t ID = 0;
    std::string Answer;
    std::string Author;
    std::int64_t QuestionID = 0;
    std::int64_t SourceID = 0;
    models::Timestamp Timestamp;
    std::string Question;

    static const char *TableName() { return "tbl_question_answer"; }
    static const std::vector<Field<models::QuestionAnswer>> &fields()
    {
        static const std::vector<Field<models::QuestionAnswer>> table = {
            {"id", "answerId", FieldKind::Integer, &models::QuestionAnswer::ID, true, false},
            {"answer", "answer", FieldKind::Text, &models::QuestionAnswer::Answer, true, false},
            {"author", "author", FieldKind::Text, &models::QuestionAnswer::Author, true, false},
            {"questionId", "questionId", FieldKind::Integer, &models::QuestionAnswer::QuestionID,
             true, false},
            {"sourceId", "sourceId", FieldKind::Integer, &models::QuestionAnswer::SourceID, true,
             false},
            {"timestamp", "timestamp", FieldKind::Time, &models::QuestionAnswer::Timestamp, true,
             false},
            {"question", "question", FieldKind::Text, &models::QuestionAnswer::Question, false,
             false},
        };
        return table;
    }
};

} // namespace tessaro::models
