#pragma once

#include "field.h"
#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// A source of the project.
struct Source
{
    std::int64_t ID = 0;
    std::string Author;
    std::string Icon;
    std::optional<std::string> Title;
    models::Timestamp Timestamp;

    static const char *TableName() { return "tbl_source"; }
    static const std::vector<Field<models::Source>> &fields()
    {
        static const std::vector<Field<models::Source>> table = {
            {"id", "sourceId", FieldKind::Integer, &models::Source::ID, true, false},
            {"author", "author", FieldKind::Text, &models::Source::Author, true, false},
            {"icon", "icon", FieldKind::Text, &models::Source::Icon, true, false},
            {"title", "title", FieldKind::OptionalText, &models::Source::Title, true, false},
            {"timestamp", "timestamp", FieldKind::Time, &models::Source::Timestamp, true, false},
        };
        return table;
    }
};

} // namespace tessaro::models
