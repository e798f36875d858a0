#pragma once

#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessaro::models {

struct Highlight;

// What a record field holds; decides its column type, its JSON form and its zero value.
enum class FieldKind {
    Integer,        // 64-bit integer
    MachineInteger, // machine integer (QuestionOrder only)
    Text,
    OptionalText, // NULL / JSON null when absent
    OptionalFlag, // NULL / JSON null when absent
    Time,
    HighlightList, // the codings of a motif; never stored
};

// The member of record type R that a field reads and writes.
template<class R>
using FieldMember = std::variant<std::int64_t R::*, int R::*, std::string R::*,
                                 std::optional<std::string> R::*, std::optional<bool> R::*,
                                 Timestamp R::*, std::optional<std::vector<Highlight>> R::*>;

// One row of a record type's field table.
template<class R>
struct Field
{
    const char *jsonKey;
    // The column that fills the field when a result row is read; for a stored field also the
    // table's column. Empty when no result column ever fills it.
    const char *column;
    FieldKind kind;
    FieldMember<R> member;
    bool stored = true;      // the table has a column for it
    bool primaryKey = false; // 64-bit auto-increment primary key
};

} // namespace tessaro::models
