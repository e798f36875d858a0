#pragma once

#include "database.h"
#include "sqlvalue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

// One criterion of the criteria queries: a column of "v_highlight_query", a comparison operator
// and the value to compare with, optionally narrowed to the rows of one metadata key. The column
// name and the operator are only ever taken from fixed lists; the value is always bound.
struct HighlightCriterion
{
    // A WHERE condition over "v_highlight_query" and the values bound to its placeholders, in
    // order. An empty text means no condition.
    struct Condition
    {
        std::string sql;
        std::vector<models::SqlValue> params;
    };

    std::string fieldName;
    std::string op;
    std::string value;
    std::int64_t keyId = -1;

    // An empty field name selects every coding.
    bool isEmpty() const { return fieldName.empty(); }

    // The condition that selects the view rows matching this criterion, or nothing when the
    // criterion can match no row at all (unknown column or operator, or a value that is not a
    // number with an ordering operator); then no statement needs to run.
    std::optional<Condition> condition(models::DatabaseDriver driver) const;

    // Whether `text` is a plain decimal number: an optional sign, then digits with an optional
    // point and further digits, or a point and digits.
    static bool isNumber(const std::string &text);
};

} // namespace tessaro
