#pragma once

#include "sqlvalue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::models {

// The rows of one query: column names in result order and the values, row by row.
class SqlResult
{
public:
    SqlResult() = default;
    explicit SqlResult(std::vector<std::string> columns)
        : m_columns(std::move(columns))
    {
    }

    const std::vector<std::string> &columns() const { return m_columns; }
    std::size_t columnCount() const { return m_columns.size(); }
    std::size_t rowCount() const
    {
        return m_columns.empty() ? 0 : m_values.size() / m_columns.size();
    }
    bool empty() const { return rowCount() == 0; }

    // Index of the column whose name equals `name` exactly, letter case included.
    std::optional<std::size_t> columnIndex(std::string_view name) const
    {
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (m_columns[i] == name)
                return i;
        }
        return std::nullopt;
    }

    const SqlValue &value(std::size_t row, std::size_t column) const
    {
        return m_values[row * m_columns.size() + column];
    }
    // Value of the named column, or NULL when the result has no such column.
    SqlValue value(std::size_t row, std::string_view column) const
    {
        const auto index = columnIndex(column);
        return index ? value(row, *index) : SqlValue();
    }

    // Appends one value to the last row; rows are filled left to right, column by column.
    void append(SqlValue value) { m_values.push_back(std::move(value)); }
    void reserveRows(std::size_t rows) { m_values.reserve(rows * m_columns.size()); }

private:
    std::vector<std::string> m_columns;
    std::vector<SqlValue> m_values;
};

} // namespace tessaro::models
