#pragma once

#include "field.h"
#include "highlight.h"
#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// A motif (a named, coloured code of the hierarchy).
struct Motif
{
    std::int64_t ID = 0;
    std::string Author;
    std::string Color;
    std::optional<std::string> Description;
    std::int64_t ParentMotifID = 0;
    std::optional<std::string> Title;
    std::int64_t X = 0;
    std::int64_t Y = 0;
    models::Timestamp Timestamp;
    std::optional<std::vector<Highlight>> Highlights;

    static const char *TableName() { return "tbl_motif"; }
    static const std::vector<Field<models::Motif>> &fields()
    {
        static const std::vector<Field<models::Motif>> table = {
            {"id", "motifId", FieldKind::Integer, &models::Motif::ID, true, true},
            {"author", "author", FieldKind::Text, &models::Motif::Author, true, false},
            {"color", "color", FieldKind::Text, &models::Motif::Color, true, false},
            {"description", "description", FieldKind::OptionalText, &models::Motif::Description,
             true, false},
            {"parentMotifId", "parentMotifId", FieldKind::Integer, &models::Motif::ParentMotifID,
             true, false},
            {"title", "title", FieldKind::OptionalText, &models::Motif::Title, true, false},
            {"x", "x", FieldKind::Integer, &models::Motif::X, true, false},
            {"y", "y", FieldKind::Integer, &models::Motif::Y, true, false},
            {"timestamp", "timestamp", FieldKind::Time, &models::Motif::Timestamp, true, false},
            {"highlights", "", FieldKind::HighlightList, &models::Motif::Highlights, false, false},
        };
        return table;
    }
};

} // namespace tessaro::models
