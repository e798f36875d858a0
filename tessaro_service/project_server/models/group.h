#pragma once

#include "field.h"
#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// A motif group.
struct Group
{
    std::int64_t ID = 0;
    std::string Description;

    static const char *TableName() { return "tbl_level"; }
    static const std::vector<Field<models::Group>> &fields()
    {
        static const std::vector<Field<models::Group>> table = {
            {"id", "level", FieldKind::Integer, &models::Group::ID, true, false},
            {"description", "levelDescription", FieldKind::Text, &models::Group::Description, true,
             false},
        };
        return table;
    }
};

} // namespace tessaro::models
