#pragma once

// Readers of the map values that the batch mutations hand over: each takes the value only when
// the map holds it with the expected kind.

#include "timestamp.h"

#include <boost/json.hpp>

#include <cstdint>
#include <limits>
#include <string>

namespace tessaro::models::mapvalues {

inline void takeInteger(const boost::json::object &values, const char *key, std::int64_t &target)
{
    const auto *value = values.if_contains(key);
    if (!value)
        return;
    if (value->is_int64())
        target = value->get_int64();
    else if (value->is_uint64()
             && value->get_uint64()
                    <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        target = static_cast<std::int64_t>(value->get_uint64());
}

inline void takeText(const boost::json::object &values, const char *key, std::string &target)
{
    const auto *value = values.if_contains(key);
    if (value && value->is_string())
        target = std::string(value->get_string());
}

inline void takeTime(const boost::json::object &values, const char *key, Timestamp &target)
{
    const auto *value = values.if_contains(key);
    if (!value || !value->is_string())
        return;
    if (const auto parsed = Timestamp::parse(std::string(value->get_string())))
        target = *parsed;
}

} // namespace tessaro::models::mapvalues
