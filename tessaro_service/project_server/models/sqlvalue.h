#pragma once

#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace tessaro::models {

// One value bound to a statement or read from a result: NULL, integer, real, text, truth value
// or time stamp. Time stamps are bound as text in the form the project files store.
class SqlValue
{
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string, bool, Timestamp>;

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int v)
        : m_value(std::int64_t(v))
    {
    }
    SqlValue(long v)
        : m_value(std::int64_t(v))
    {
    }
    SqlValue(long long v)
        : m_value(std::int64_t(v))
    {
    }
    SqlValue(double v)
        : m_value(v)
    {
    }
    SqlValue(bool v)
        : m_value(v)
    {
    }
    SqlValue(const char *v)
        : m_value(std::string(v))
    {
    }
    SqlValue(std::string v)
        : m_value(std::move(v))
    {
    }
    SqlValue(Timestamp v)
        : m_value(v)
    {
    }
    template<typename T>
    SqlValue(const std::optional<T> &v)
    {
        if (v)
            *this = SqlValue(*v);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    const Storage &storage() const { return m_value; }

    // Lenient conversions used when a column is read into a record field; NULL and values
    // that do not convert give the zero value.
    std::int64_t toInt() const;
    double toDouble() const;
    std::string toText() const;
    bool toBool() const;
    Timestamp toTimestamp() const;

    bool operator==(const SqlValue &other) const { return m_value == other.m_value; }

private:
    Storage m_value;
};

} // namespace tessaro::models
