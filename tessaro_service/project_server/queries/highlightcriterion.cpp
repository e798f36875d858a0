#include "highlightcriterion.h"

#include <array>
#include <cctype>
#include <string_view>

namespace tessaro {

namespace {

enum class ColumnKind { Number, Text, Time, Day };

struct Column
{
    std::string_view name;
    ColumnKind kind;
};

// The columns of "v_highlight_query" a criterion may name. The two date columns compare by
// calendar day; the coding's raw time stamp compares as text.
constexpr std::array<Column, 18> Columns = {{
    {"highlightId", ColumnKind::Number},
    {"author", ColumnKind::Text},
    {"questionId", ColumnKind::Number},
    {"motifId", ColumnKind::Number},
    {"sourceId", ColumnKind::Number},
    {"start", ColumnKind::Number},
    {"length", ColumnKind::Number},
    {"timestamp", ColumnKind::Time},
    {"highlightAuthor", ColumnKind::Text},
    {"motifAuthor", ColumnKind::Text},
    {"level", ColumnKind::Number},
    {"keyId", ColumnKind::Number},
    {"valueId", ColumnKind::Number},
    {"value", ColumnKind::Text},
    {"highlightDate", ColumnKind::Day},
    {"motifDate", ColumnKind::Day},
    {"sourceTitle", ColumnKind::Text},
    {"color", ColumnKind::Text},
}};

struct Operator
{
    std::string_view name;
    std::string_view sql;
    bool ordering;
};

constexpr std::array<Operator, 6> Operators = {{
    {"=", "=", false},
    {"!=", "<>", false},
    {"<", "<", true},
    {"<=", "<=", true},
    {">", ">", true},
    {">=", ">=", true},
}};

// The same pattern as isNumber(), for PostgreSQL to test stored texts with.
constexpr const char *NumberPattern = "'^[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)$'";

std::string quoted(std::string_view name)
{
    return "\"" + std::string(name) + "\"";
}

} // namespace

bool HighlightCriterion::isNumber(const std::string &text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    auto digits = [&text, &i] {
        const std::size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        return i - from;
    };
    const std::size_t whole = digits();
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = digits();
    }
    if (i != text.size())
        return false;
    return whole > 0 || fraction > 0;
}

std::optional<HighlightCriterion::Condition> HighlightCriterion::condition(
    models::DatabaseDriver driver) const
{
    if (isEmpty())
        return Condition{};

    const Column *column = nullptr;
    for (const Column &candidate : Columns) {
        if (candidate.name == fieldName)
            column = &candidate;
    }
    const Operator *comparison = nullptr;
    for (const Operator &candidate : Operators) {
        if (candidate.name == op)
            comparison = &candidate;
    }
    if (!column || !comparison)
        return std::nullopt;

    const bool postgres = driver == models::DatabaseDriver::Postgres;
    const std::string name = quoted(column->name);
    const std::string compare = " " + std::string(comparison->sql) + " ";
    Condition result;

    if (column->kind == ColumnKind::Day) {
        // A calendar day: from its first minute to its last second. PostgreSQL compares time
        // stamps, SQLite the stored texts, which begin with the same year-month-day form.
        const std::string first = value + " 00:00";
        const std::string last = value + " 23:59:59";
        const std::string bound = postgres ? "cast(? as timestamp with time zone)" : "?";
        if (op == "=") {
            result.sql = "(" + name + " > " + bound + " and " + name + " < " + bound + ")";
            result.params = {first, last};
        } else if (op == "!=") {
            result.sql = "(" + name + " > " + bound + " or " + name + " < " + bound + ")";
            result.params = {last, first};
        } else if (op == ">" || op == "<=") {
            result.sql = name + compare + bound;
            result.params = {last};
        } else {
            result.sql = name + compare + bound;
            result.params = {value};
        }
        return result;
    }

    if (comparison->ordering) {
        if (!isNumber(value))
            return std::nullopt;
        std::string content;
        if (!postgres)
            content = "cast(" + name + " as numeric)";
        else if (column->kind == ColumnKind::Number)
            content = "coalesce(cast(" + name + " as numeric), 0)";
        else
            content = "(case when cast(" + name + " as text) ~ " + NumberPattern + " then cast("
                      + name + " as numeric) else 0 end)";
        // PostgreSQL cannot turn a time stamp into a number directly; it never matches the
        // pattern anyway.
        if (postgres && column->kind == ColumnKind::Time)
            content = "0";
        result.sql = content + compare + "cast(? as numeric)";
        result.params = {value};
    } else if (!postgres) {
        // SQLite converts the bound text to the column's type where the column is numeric.
        result.sql = name + compare + "?";
        result.params = {value};
    } else if (column->kind == ColumnKind::Number && isNumber(value)) {
        result.sql = name + compare + "cast(? as numeric)";
        result.params = {value};
    } else if (column->kind == ColumnKind::Text) {
        result.sql = name + compare + "?";
        result.params = {value};
    } else {
        // A number column against a text that is no number, or a time stamp: compared as
        // texts, as SQLite does.
        result.sql = "cast(" + name + " as text)" + compare + "?";
        result.params = {value};
    }

    if (keyId != -1) {
        result.sql = "(" + result.sql + ") and \"keyId\" = ?";
        result.params.emplace_back(keyId);
    }
    return result;
}

} // namespace tessaro
