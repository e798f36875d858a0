#pragma once

#include "database.h"
#include "field.h"
#include "timestamp.h"

#include <boost/json/fwd.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// A coding: a character range of one answer text coded with one motif.
struct Highlight
{
    std::int64_t ID = 0;
    std::string Author;
    std::int64_t QuestionID = 0;
    std::int64_t MotifID = 0;
    std::int64_t SourceID = 0;
    std::int64_t Start = 0;
    std::int64_t Length = 0;
    models::Timestamp Timestamp;
    std::string Color;

    static const char *TableName() { return "tbl_highlight"; }
    static const std::vector<Field<models::Highlight>> &fields()
    {
        static const std::vector<Field<models::Highlight>> table = {
            {"id", "highlightId", FieldKind::Integer, &models::Highlight::ID, true, false},
            {"author", "author", FieldKind::Text, &models::Highlight::Author, true, false},
            {"questionId", "questionId", FieldKind::Integer, &models::Highlight::QuestionID, true,
             false},
            {"motifId", "motifId", FieldKind::Integer, &models::Highlight::MotifID, true, false},
            {"sourceId", "sourceId", FieldKind::Integer, &models::Highlight::SourceID, true, false},
            {"start", "start", FieldKind::Integer, &models::Highlight::Start, true, false},
            {"length", "length", FieldKind::Integer, &models::Highlight::Length, true, false},
            {"timestamp", "timestamp", FieldKind::Time, &models::Highlight::Timestamp, true, false},
            {"color", "color", FieldKind::Text, &models::Highlight::Color, false, false},
        };
        return table;
    }

    // Stores the coding under its ID: updates every stored column of the rows with that ID, or
    // inserts a row when there is none; the time stamp is the current time. The receiver is
    // not changed.
    Error CreateOrUpdate(Database &db) const;
    // Fills the receiver from the first coding with that id, with the colour of its motif (empty
    // when the motif does not exist); "record not found" when there is no such coding.
    Error Read(std::int64_t id, Database &db);
    // Deletes every row with the receiver's ID; an ID of 0 or below is refused.
    Error Delete(Database &db) const;
};

// A coding from one element of a batch mutation's input list: "id", "questionId",
// "motifId", "sourceId", "start", "length" (integers), "author" (text) and "timestamp"
// (RFC 3339 text); a missing key or a value of another kind leaves the field at zero.
Highlight HighlightFromMap(const boost::json::object &values);

} // namespace tessaro::models
