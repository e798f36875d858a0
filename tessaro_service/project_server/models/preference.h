#pragma once

#include "field.h"
#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// A project setting; its key is its identity.
struct Preference
{
    std::string Key;
    std::string Value;

    static const char *TableName() { return "tbl_preference"; }
    static const std::vector<Field<models::Preference>> &fields()
    {
        static const std::vector<Field<models::Preference>> table = {
            {"key", "key", FieldKind::Text, &models::Preference::Key, true, false},
            {"value", "value", FieldKind::Text, &models::Preference::Value, true, false},
        };
        return table;
    }
};

} // namespace tessaro::models
