#pragma once

#include "field.h"
#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// A question of the project.
struct Question
{
    std::int64_t ID = 0;
    std::string Question;
    int QuestionOrder = 0;

    static const char *TableName() { return "tbl_question"; }
    static const std::vector<Field<models::Question>> &fields()
    {
        static const std::vector<Field<models::Question>> table = {
            {"id", "questionId", FieldKind::Integer, &models::Question::ID, true, false},
            {"question", "question", FieldKind::Text, &models::Question::Question, true, false},
            {"questionOrder", "questionOrder", FieldKind::MachineInteger,
             &models::Question::QuestionOrder, true, false},
        };
        return table;
    }
};

} // namespace tessaro::models
