#pragma once

#include "field.h"
#include "sqlresult.h"
#include "sqlvalue.h"

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace tessaro::models {

// GCC follows the visitors below into member kinds that R does not have and warns about them,
// also where they are inlined into their callers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif

// The value of one stored field, ready to bind; absent optional fields give NULL.
template<class R>
SqlValue fieldValue(const R &record, const Field<R> &field)
{
    return std::visit(
        [&record](auto member) -> SqlValue {
            using Member = std::decay_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<Member, std::optional<std::vector<Highlight>>>)
                return SqlValue();
            else
                return SqlValue(record.*member);
        },
        field.member);
}

// Sets one field from a column value; NULL gives the zero value (absent for optional fields).
template<class R>
void setFieldValue(R &record, const Field<R> &field, const SqlValue &value)
{
    std::visit(
        [&record, &value](auto member) {
            auto &target = record.*member;
            using Member = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<Member, std::int64_t>) {
                target = value.toInt();
            } else if constexpr (std::is_same_v<Member, int>) {
                target = static_cast<int>(value.toInt());
            } else if constexpr (std::is_same_v<Member, std::string>) {
                target = value.toText();
            } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
                target = value.isNull() ? std::nullopt : std::optional<std::string>(value.toText());
            } else if constexpr (std::is_same_v<Member, std::optional<bool>>) {
                target = value.isNull() ? std::nullopt : std::optional<bool>(value.toBool());
            } else if constexpr (std::is_same_v<Member, Timestamp>) {
                target = value.toTimestamp();
            }
        },
        field.member);
}

// Reads result rows into records of type R: each field is filled from the result column whose
// name equals the field's column exactly; other columns are ignored and fields without a column
// keep their zero value. The column positions are looked up once.
template<class R>
class RecordReader
{
public:
    explicit RecordReader(const std::vector<std::string> &columns)
    {
        for (const auto &field : R::fields()) {
            std::optional<std::size_t> index;
            if (field.column[0] != '\0') {
                for (std::size_t i = 0; i < columns.size(); ++i) {
                    if (columns[i] == field.column) {
                        index = i;
                        break;
                    }
                }
            }
            m_positions.push_back(index);
        }
    }

    R read(const std::vector<SqlValue> &row) const
    {
        R record;
        const auto &fields = R::fields();
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (m_positions[f])
                setFieldValue(record, fields[f], row[*m_positions[f]]);
        }
        return record;
    }

    R read(const SqlResult &result, std::size_t row) const
    {
        R record;
        const auto &fields = R::fields();
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (m_positions[f])
                setFieldValue(record, fields[f], result.value(row, *m_positions[f]));
        }
        return record;
    }

private:
    std::vector<std::optional<std::size_t>> m_positions;
};

template<class R>
std::vector<R> readRecords(const SqlResult &result)
{
    RecordReader<R> reader(result.columns());
    std::vector<R> records;
    records.reserve(result.rowCount());
    for (std::size_t row = 0; row < result.rowCount(); ++row)
        records.push_back(reader.read(result, row));
    return records;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace tessaro::models
