#pragma once

#include "field.h"
#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// A property that sources can have.
struct SourceMetadataKey
{
    std::int64_t ID = 0;
    std::string Key;
    std::optional<bool> MultipleChoice;
    std::optional<bool> SortValuesAlphabetically;

    static const char *TableName() { return "tbl_source_metadata_key"; }
    static const std::vector<Field<models::SourceMetadataKey>> &fields()
    {
        static const std::vector<Field<models::SourceMetadataKey>> table = {
            {"id", "keyId", FieldKind::Integer, &models::SourceMetadataKey::ID, true, false},
            {"key", "key", FieldKind::Text, &models::SourceMetadataKey::Key, true, false},
            {"multipleChoice", "multipleChoice", FieldKind::OptionalFlag,
             &models::SourceMetadataKey::MultipleChoice, true, false},
            {"sortValuesAlphabetically", "sortValuesAlphabetically", FieldKind::OptionalFlag,
             &models::SourceMetadataKey::SortValuesAlphabetically, true, false},
        };
        return table;
    }
};

} // namespace tessaro::models
