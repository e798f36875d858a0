#include "codingcriterion.h"

#include <regex>

namespace tessaro::resolvers {

namespace {

enum class ColumnKind { Number, Text, Date };

struct Column
{
    const char *name;
    ColumnKind kind;
};

// The columns of v_highlight_query.
constexpr Column columns[] = {
    {"highlightId", ColumnKind::Number},   {"author", ColumnKind::Text},
    {"questionId", ColumnKind::Number},    {"motifId", ColumnKind::Number},
    {"sourceId", ColumnKind::Number},      {"start", ColumnKind::Number},
    {"length", ColumnKind::Number},        {"timestamp", ColumnKind::Text},
    {"highlightAuthor", ColumnKind::Text}, {"motifAuthor", ColumnKind::Text},
    {"level", ColumnKind::Number},         {"keyId", ColumnKind::Number},
    {"valueId", ColumnKind::Number},       {"value", ColumnKind::Text},
    {"highlightDate", ColumnKind::Date},   {"motifDate", ColumnKind::Date},
    {"sourceTitle", ColumnKind::Text},     {"color", ColumnKind::Text},
};

constexpr const char *operators[] = {"=", "!=", "<", "<=", ">", ">="};

const char numberPattern[] = "^[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)$";

const Column *findColumn(std::string_view name)
{
    for (const Column &column : columns) {
        if (name == column.name)
            return &column;
    }
    return nullptr;
}

const char *findOperator(std::string_view name)
{
    for (const char *op : operators) {
        if (name == op)
            return op;
    }
    return nullptr;
}

bool isNumber(std::string_view text)
{
    static const std::regex pattern(numberPattern);
    return std::regex_match(text.begin(), text.end(), pattern);
}

} // namespace

std::optional<SqlStatement> codingCriterionSql(bool postgres, std::int64_t motifId,
                                               std::optional<std::string_view> fieldName,
                                               std::optional<std::string_view> op,
                                               std::optional<std::string_view> value,
                                               std::optional<std::int64_t> keyId)
{
    SqlStatement statement;
    statement.sql = "select distinct \"highlightId\", author, \"questionId\", \"motifId\","
                    " \"sourceId\", start, length, timestamp, color from v_highlight_query"
                    " where \"motifId\" = ?";
    statement.values.emplace_back(static_cast<long long>(motifId));
    if (!fieldName || !op || !value || fieldName->empty())
        return statement;

    const Column *column = findColumn(*fieldName);
    const char *sqlOperator = findOperator(*op);
    if (!column || !sqlOperator)
        return std::nullopt;
    const std::string name = std::string("\"") + column->name + "\"";
    const std::string comparison = std::string(sqlOperator) == "!=" ? "<>" : sqlOperator;
    const std::string day(*value);

    if (column->kind == ColumnKind::Date) {
        // Days: from "V 00:00" to "V 23:59:59". SQLite compares the stored text, PostgreSQL
        // the time stamps.
        const std::string bound = postgres ? "cast(? as timestamp)" : "?";
        const std::string start = day + " 00:00", end = day + " 23:59:59";
        if (comparison == "=") {
            statement.sql += " and " + name + " > " + bound + " and " + name + " < " + bound;
            statement.values.insert(statement.values.end(), {start, end});
        } else if (comparison == "<>") {
            statement.sql += " and (" + name + " > " + bound + " or " + name + " < " + bound + ")";
            statement.values.insert(statement.values.end(), {end, start});
        } else if (comparison == ">" || comparison == "<=") {
            statement.sql += " and " + name + " " + comparison + " " + bound;
            statement.values.emplace_back(end);
        } else {
            statement.sql += " and " + name + " " + comparison + " " + bound;
            statement.values.emplace_back(day);
        }
        return statement;
    }

    if (comparison == "=" || comparison == "<>") {
        statement.sql += " and " + name + " " + comparison + " ?";
        statement.values.emplace_back(day);
    } else {
        if (!isNumber(*value))
            return std::nullopt;
        // The content as a number: SQLite's conversion (its leading numeric part); PostgreSQL
        // takes a content that is written as a number and counts any other as 0.
        const std::string content = postgres ? "(case when cast(" + name + " as text) ~ '"
                                                   + numberPattern + "' then cast(cast(" + name
                                                   + " as text) as numeric) else 0 end)"
                                             : "cast(" + name + " as numeric)";
        statement.sql += " and " + content + " " + comparison + " cast(? as numeric)";
        statement.values.emplace_back(day);
    }
    if (keyId && *keyId != -1) {
        statement.sql += " and \"keyId\" = ?";
        statement.values.emplace_back(static_cast<long long>(*keyId));
    }
    return statement;
}

} // namespace tessaro::resolvers
