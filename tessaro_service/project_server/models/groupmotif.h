#pragma once

#include "field.h"
#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// The membership of a motif in a group.
struct GroupMotif
{
    std::int64_t ID = 0;
    std::int64_t Group = 0;
    std::int64_t MotifID = 0;

    static const char *TableName() { return "tbl_level_motif"; }
    static const std::vector<Field<models::GroupMotif>> &fields()
    {
        static const std::vector<Field<models::GroupMotif>> table = {
            {"id", "id", FieldKind::Integer, &models::GroupMotif::ID, true, true},
            {"groupId", "level", FieldKind::Integer, &models::GroupMotif::Group, true, false},
            {"motifId", "motifId", FieldKind::Integer, &models::GroupMotif::MotifID, true, false},
        };
        return table;
    }
};

} // namespace tessaro::models
