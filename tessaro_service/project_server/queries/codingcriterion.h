#pragma once

#include "sqlvalue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::resolvers {

// A statement with its bound values.
struct SqlStatement
{
    std::string sql;
    std::vector<models::SqlValue> values;
};

// The codings of one motif that satisfy a criterion on the coding query view: one row per
// coding (id, author, question, motif, source, start, length, time stamp and colour).
//
// Without a criterion (field name, operator or value missing, or an empty field name) every
// coding of the motif. The field name must be a column of the view and the operator one of
// "=", "!=", "<", "<=", ">", ">="; both are taken from fixed lists, and the value only ever
// travels as a bound parameter. `highlightDate` and `motifDate` compare with the day that the
// value names; an ordering operator on another field compares numbers and needs a numeric value.
// A key id other than -1 restricts non-date criteria to the view rows of that metadata key.
//
// Nothing when the criterion cannot select any coding (unknown field or operator, or a
// non-numeric value with an ordering operator).
std::optional<SqlStatement> codingCriterionSql(bool postgres, std::int64_t motifId,
                                               std::optional<std::string_view> fieldName,
                                               std::optional<std::string_view> op,
                                               std::optional<std::string_view> value,
                                               std::optional<std::int64_t> keyId);

} // namespace tessaro::resolvers
