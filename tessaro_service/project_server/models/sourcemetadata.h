#pragma once

#include "field.h"
#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// One value of one property attached to one source.
struct SourceMetadata
{
    std::int64_t ID = 0;
    std::string Author;
    std::int64_t KeyID = 0;
    std::int64_t SourceID = 0;
    std::int64_t ValueID = 0;
    models::Timestamp Timestamp;

    static const char *TableName() { return "tbl_source_metadata"; }
    static const std::vector<Field<models::SourceMetadata>> &fields()
    {
        static const std::vector<Field<models::SourceMetadata>> table = {
            {"id", "metadataId", FieldKind::Integer, &models::SourceMetadata::ID, true, false},
            {"author", "author", FieldKind::Text, &models::SourceMetadata::Author, true, false},
            {"keyId", "keyId", FieldKind::Integer, &models::SourceMetadata::KeyID, true, false},
            {"sourceId", "sourceId", FieldKind::Integer, &models::SourceMetadata::SourceID, true,
             false},
            {"valueId", "valueId", FieldKind::Integer, &models::SourceMetadata::ValueID, true,
             false},
            {"timestamp", "timestamp", FieldKind::Time, &models::SourceMetadata::Timestamp, true,
             false},
        };
        return table;
    }
};

} // namespace tessaro::models
