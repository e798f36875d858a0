#pragma once

#include "field.h"
#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// A value of a property.
struct SourceMetadataValue
{
    std::int64_t ID = 0;
    std::int64_t KeyID = 0;
    std::string Value;

    static const char *TableName() { return "tbl_source_metadata_value"; }
    static const std::vector<Field<models::SourceMetadataValue>> &fields()
    {
        static const std::vector<Field<models::SourceMetadataValue>> table = {
            {"id", "valueId", FieldKind::Integer, &models::SourceMetadataValue::ID, true, false},
            {"keyId", "keyId", FieldKind::Integer, &models::SourceMetadataValue::KeyID, true, false},
            {"value", "value", FieldKind::Text, &models::SourceMetadataValue::Value, true, false},
        };
        return table;
    }
};

} // namespace tessaro::models
