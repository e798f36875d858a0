#pragma once

#include "field.h"
#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// A chat message of the project.
struct ChatMessage
{
    std::int64_t ID = 0;
    std::string Author;
    std::string Message;
    models::Timestamp Timestamp;

    static const char *TableName() { return "tbl_chat"; }
    static const std::vector<Field<models::ChatMessage>> &fields()
    {
        static const std::vector<Field<models::ChatMessage>> table = {
            {"id", "id", FieldKind::Integer, &models::ChatMessage::ID, true, true},
            {"author", "author", FieldKind::Text, &models::ChatMessage::Author, true, false},
            {"message", "message", FieldKind::Text, &models::ChatMessage::Message, true, false},
            {"timestamp", "timestamp", FieldKind::Time, &models::ChatMessage::Timestamp, true,
             false},
        };
        return table;
    }
};

} // namespace tessaro::models
