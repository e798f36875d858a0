#pragma once

#include "field.h"
#include "timestamp.h"

#include <boost/json/fwd.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// A memo on a character range of one answer text.
struct Memo
{
    std::int64_t ID = 0;
    std::string Author;
    std::optional<std::string> Content;
    std::int64_t QuestionID = 0;
    std::int64_t SourceID = 0;
    std::int64_t Start = 0;
    std::int64_t Length = 0;
    models::Timestamp Timestamp;

    static const char *TableName() { return "tbl_memo"; }
    static const std::vector<Field<models::Memo>> &fields()
    {
        static const std::vector<Field<models::Memo>> table = {
            {"id", "memoId", FieldKind::Integer, &models::Memo::ID, true, false},
            {"author", "author", FieldKind::Text, &models::Memo::Author, true, false},
            {"content", "content", FieldKind::OptionalText, &models::Memo::Content, true, false},
            {"questionId", "questionId", FieldKind::Integer, &models::Memo::QuestionID, true, false},
            {"sourceId", "sourceId", FieldKind::Integer, &models::Memo::SourceID, true, false},
            {"start", "start", FieldKind::Integer, &models::Memo::Start, true, false},
            {"length", "length", FieldKind::Integer, &models::Memo::Length, true, false},
            {"timestamp", "timestamp", FieldKind::Time, &models::Memo::Timestamp, true, false},
        };
        return table;
    }
};

// A memo from one element of a batch mutation's input list, read like HighlightFromMap;
// "content" stays absent unless it is a text.
Memo MemoFromMap(const boost::json::object &values);

} // namespace tessaro::models
